#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/hudson/widgets/HudsonCueWidget.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValue.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

#include <memory>
#include <vector>

namespace kestrin {

class MixedPicker;
class WidgetElapsedPreviousView;

// Which playbacks the selected Hudson widgets follow: the latest cue of
// every playback or one playback. The picker shows the mixed placeholder
// while they differ; a choice goes into every widget. Main thread.
class HudsonPlaybacksRow : public FormRow {
    Q_OBJECT
public:
    explicit HudsonPlaybacksRow(MultiBinding<WidgetHudsonObservePlaybacks> observe, QWidget* parent = nullptr);
    void refresh() override;
    MixedPicker* picker() const { return picker_; }

Q_SIGNALS:
    void wrote();

private:
    MultiBinding<WidgetHudsonObservePlaybacks> observe_;
    MixedPicker* picker_;
};

// The playback the selected widgets follow, as typed. Shown only while every
// selected widget follows a single playback; hidden, the widgets keep their
// text. Main thread.
class HudsonPlaybackRow : public FormLabeledMultiTextView {
    Q_OBJECT
public:
    HudsonPlaybackRow(MultiBinding<WidgetHudsonObservePlaybacks> observe, MultiBinding<QString> playback,
                      QWidget* parent = nullptr);
    void refresh() override;
    // Present by the selection's playback choice (also while hidden from view).
    bool isPresent() const { return present_; }

private:
    MultiBinding<WidgetHudsonObservePlaybacks> observe_;
    bool present_ = false;
};

// The editor of the selected Hudson cue widgets: style, custom style, custom
// label, playbacks and playback. Main thread.
class HudsonCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit HudsonCueWidgetEditor(WidgetEditorProxy<HudsonCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<HudsonCueWidget>& proxy() const { return proxy_; }
    HudsonPlaybacksRow* playbacksRow() const { return playbacks_; }
    HudsonPlaybackRow* playbackRow() const { return playback_; }

private:
    WidgetEditorProxy<HudsonCueWidget> proxy_;
    HudsonPlaybacksRow* playbacks_;
    HudsonPlaybackRow* playback_;
};

// The editor of the selected Hudson elapsed widgets: style (its rows in the
// first widget's elapsed or previous wording), custom style, custom label,
// previous, playbacks and playback. Main thread.
class HudsonElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit HudsonElapsedWidgetEditor(WidgetEditorProxy<HudsonElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<HudsonElapsedWidget>& proxy() const { return proxy_; }
    WidgetElapsedPreviousView* previousRow() const { return previous_; }
    HudsonPlaybacksRow* playbacksRow() const { return playbacks_; }
    HudsonPlaybackRow* playbackRow() const { return playback_; }

private:
    WidgetEditorProxy<HudsonElapsedWidget> proxy_;
    WidgetElapsedPreviousView* previous_;
    HudsonPlaybacksRow* playbacks_;
    HudsonPlaybackRow* playback_;
};

} // namespace kestrin
