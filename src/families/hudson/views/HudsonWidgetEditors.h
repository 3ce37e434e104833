#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/hudson/widgets/HudsonCueWidget.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected Hudson cue widgets: style, custom style, custom
// label, playbacks and playback (only while every widget follows a single
// playback; hidden, the widgets keep their text). Main thread.
class HudsonCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit HudsonCueWidgetEditor(WidgetEditorProxy<HudsonCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<HudsonCueWidget>& proxy() const { return proxy_; }
    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }

private:
    WidgetEditorProxy<HudsonCueWidget> proxy_;
};

// The editor of the selected Hudson elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous, playbacks and playback. Main thread.
class HudsonElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit HudsonElapsedWidgetEditor(WidgetEditorProxy<HudsonElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<HudsonElapsedWidget>& proxy() const { return proxy_; }
    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* playbacksRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiTextFieldRow* playbackRow() const { return fieldRowAs<MultiTextFieldRow>("playback"); }

private:
    WidgetEditorProxy<HudsonElapsedWidget> proxy_;
};

} // namespace kestrin
