#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/absolute/widgets/AbsoluteCueWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected Absolute cue widgets: style, custom style,
// custom label and playbacks. Main thread.
class AbsoluteCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteCueWidgetEditor(WidgetEditorProxy<AbsoluteCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteCueWidget>& proxy() const { return proxy_; }
    MultiTextFieldRow* playbacksRow() const { return fieldRowAs<MultiTextFieldRow>("playbacks"); }

private:
    WidgetEditorProxy<AbsoluteCueWidget> proxy_;
};

// The editor of the selected Absolute elapsed widgets: style (its rows in
// the first widget's elapsed or previous wording), custom style, custom
// label, previous and playbacks. Main thread.
class AbsoluteElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteElapsedWidgetEditor(WidgetEditorProxy<AbsoluteElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteElapsedWidget>& proxy() const { return proxy_; }
    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiTextFieldRow* playbacksRow() const { return fieldRowAs<MultiTextFieldRow>("playbacks"); }

private:
    WidgetEditorProxy<AbsoluteElapsedWidget> proxy_;
};

// The editor of the selected Absolute I/O widgets: style, custom style,
// custom label and the watched variable names. Main thread.
class AbsoluteIOWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteIOWidgetEditor(WidgetEditorProxy<AbsoluteIOWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteIOWidget>& proxy() const { return proxy_; }
    MultiTextFieldRow* variableNamesRow() const { return fieldRowAs<MultiTextFieldRow>("ioVariableNames"); }

private:
    WidgetEditorProxy<AbsoluteIOWidget> proxy_;
};

} // namespace kestrin
