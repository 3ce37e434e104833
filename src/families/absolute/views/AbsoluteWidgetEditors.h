#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/absolute/widgets/AbsoluteCueWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

class FormLabeledMultiTextView;
class WidgetElapsedPreviousView;


// The editor of the selected Absolute cue widgets: style, custom style,
// custom label and playbacks. Main thread.
class AbsoluteCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteCueWidgetEditor(WidgetEditorProxy<AbsoluteCueWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteCueWidget>& proxy() const { return proxy_; }
    FormLabeledMultiTextView* playbacksRow() const { return playbacks_; }

private:
    WidgetEditorProxy<AbsoluteCueWidget> proxy_;
    FormLabeledMultiTextView* playbacks_;
};

// The editor of the selected Absolute elapsed widgets: style (its rows in
// the first widget's elapsed or previous wording), custom style, custom
// label, previous and playbacks. Main thread.
class AbsoluteElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteElapsedWidgetEditor(WidgetEditorProxy<AbsoluteElapsedWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteElapsedWidget>& proxy() const { return proxy_; }
    WidgetElapsedPreviousView* previousRow() const { return previous_; }
    FormLabeledMultiTextView* playbacksRow() const { return playbacks_; }

private:
    WidgetEditorProxy<AbsoluteElapsedWidget> proxy_;
    WidgetElapsedPreviousView* previous_;
    FormLabeledMultiTextView* playbacks_;
};

// The editor of the selected Absolute I/O widgets: style, custom style,
// custom label and the watched variable names. Main thread.
class AbsoluteIOWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit AbsoluteIOWidgetEditor(WidgetEditorProxy<AbsoluteIOWidget> proxy, QWidget* parent = nullptr);

    const WidgetEditorProxy<AbsoluteIOWidget>& proxy() const { return proxy_; }
    FormLabeledMultiTextView* variableNamesRow() const { return names_; }

private:
    WidgetEditorProxy<AbsoluteIOWidget> proxy_;
    FormLabeledMultiTextView* names_;
};

} // namespace kestrin
