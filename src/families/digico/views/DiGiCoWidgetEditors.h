#pragma once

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
    MultiToggleFieldRow* displayUnitsRow() const { return fieldRowAs<MultiToggleFieldRow>("displayUnits"); }
    MultiNumberFieldRow* faderFractionDigitsRow() const {
        return fieldRowAs<MultiNumberFieldRow>("faderFractionDigits");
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

} // namespace kestrin
