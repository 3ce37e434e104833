#pragma once

#include "families/digico/widgets/DiGiCoSnapshotElapsedWidget.h"
#include "families/digico/widgets/DiGiCoTextWidgets.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected DiGiCo channel widgets: style, custom style,
// custom label, the bus, the channel (1-1024), whether units are shown and
// the fader's decimals (0-4). Main thread.
class DiGiCoChannelWidgetEditor : public DescribedWidgetEditor<DiGiCoChannelWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;

    MultiChoiceFieldRow* busTypeRow() const { return fieldRowAs<MultiChoiceFieldRow>("busType"); }
    MultiNumberFieldRow* channelNumberRow() const { return fieldRowAs<MultiNumberFieldRow>("channelNumber"); }
    MultiStepperFieldRow* faderFractionDigitsRow() const {
        return fieldRowAs<MultiStepperFieldRow>("faderFractionDigits");
    }
};

// The editors of the selected DiGiCo info and snapshot widgets: style,
// custom style and custom label. Main thread.
class DiGiCoInfoWidgetEditor : public DescribedWidgetEditor<DiGiCoInfoWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

class DiGiCoSnapshotWidgetEditor : public DescribedWidgetEditor<DiGiCoSnapshotWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
};

// The editor of the selected DiGiCo snapshot elapsed widgets: style (in the
// first widget's elapsed or previous wording), custom style, custom label
// and previous. Main thread.
class DiGiCoSnapshotElapsedWidgetEditor : public DescribedWidgetEditor<DiGiCoSnapshotElapsedWidget> {
    Q_OBJECT
public:
    using DescribedWidgetEditor::DescribedWidgetEditor;
    MultiToggleFieldRow* previousRow() const { return fieldRowAs<MultiToggleFieldRow>("previous"); }
};

} // namespace kestrin
