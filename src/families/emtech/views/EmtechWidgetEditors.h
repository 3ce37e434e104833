#pragma once

#include "models/layout/widgets/WidgetEditorProxies.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected Emtech cue widgets: style, custom style, custom
// label, the players choice and the player (only while every widget follows
// one player). Main thread.
class EmtechCueWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechCueWidgetEditor(WidgetEditorProxy<EmtechCueWidget> proxy, QWidget* parent = nullptr);

    MultiChoiceFieldRow* playersRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiNumberFieldRow* playerRow() const { return fieldRowAs<MultiNumberFieldRow>("playback"); }

private:
    WidgetEditorProxy<EmtechCueWidget> proxy_;
};

// The editor of the selected Emtech elapsed widgets: style (in the first
// widget's elapsed or previous wording), custom style, custom label,
// previous, the players choice and the player. Main thread.
class EmtechElapsedWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechElapsedWidgetEditor(WidgetEditorProxy<EmtechElapsedWidget> proxy, QWidget* parent = nullptr);

    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
    MultiChoiceFieldRow* playersRow() const { return fieldRowAs<MultiChoiceFieldRow>("observePlaybacks"); }
    MultiNumberFieldRow* playerRow() const { return fieldRowAs<MultiNumberFieldRow>("playback"); }

private:
    WidgetEditorProxy<EmtechElapsedWidget> proxy_;
};

// The editor of the selected Emtech input/output widgets: style, custom
// style, custom label and the axis names as typed. Main thread.
class EmtechIOWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit EmtechIOWidgetEditor(WidgetEditorProxy<EmtechIOWidget> proxy, QWidget* parent = nullptr);

    MultiTextFieldRow* axisNamesRow() const { return fieldRowAs<MultiTextFieldRow>("ioVariableNames"); }

private:
    WidgetEditorProxy<EmtechIOWidget> proxy_;
};

} // namespace kestrin
