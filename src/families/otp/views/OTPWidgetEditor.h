#pragma once

#include "families/otp/widgets/OTPWidget.h"
#include "views/widgets/common/AutoPointWidgetEditor.h"

namespace kestrin {

// The editor of the selected OTP widgets. Main thread.
class OTPWidgetEditor : public AutoPointWidgetEditor<OTPWidget> {
    Q_OBJECT
public:
    using AutoPointWidgetEditor::AutoPointWidgetEditor;
};

} // namespace kestrin
