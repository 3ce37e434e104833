#pragma once

#include "views/forms/WidgetForm.h"
#include "views/widgets/common/DescribedWidgetEditor.h"

namespace kestrin {

// The editor of the selected tracked-point widgets of class W: the custom
// style (always shown, the text is the pieces), the tracker address, the
// custom label, the display units switch, the position units and digits,
// the rotation units and digits and the component labels switch. Each
// family's editor derives from it. Main thread.
template <class W>
class AutoPointWidgetEditor : public DescribedWidgetEditor<W> {
public:
    using DescribedWidgetEditor<W>::DescribedWidgetEditor;

    MultiTextFieldRow* addressRow() const { return this->template fieldRowAs<MultiTextFieldRow>("address"); }
    MultiToggleFieldRow* displayUnitsRow() const {
        return this->template fieldRowAs<MultiToggleFieldRow>("displayUnits");
    }
    MultiChoiceFieldRow* positionUnitsRow() const {
        return this->template fieldRowAs<MultiChoiceFieldRow>("positionUnits");
    }
    MultiStepperFieldRow* positionDigitsRow() const {
        return this->template fieldRowAs<MultiStepperFieldRow>("positionSignificantDigits");
    }
    MultiChoiceFieldRow* rotationUnitsRow() const {
        return this->template fieldRowAs<MultiChoiceFieldRow>("rotationUnits");
    }
    MultiStepperFieldRow* rotationDigitsRow() const {
        return this->template fieldRowAs<MultiStepperFieldRow>("rotationSignificantDigits");
    }
    MultiToggleFieldRow* componentLabelsRow() const {
        return this->template fieldRowAs<MultiToggleFieldRow>("displayComponentLabels");
    }
};

} // namespace kestrin
