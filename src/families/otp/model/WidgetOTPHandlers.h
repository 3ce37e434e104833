#pragma once

#include "models/network/automation/WidgetAutoPointHandler.h"

namespace kestrin {

// The OTP widgets' handlers, as an OTP input feeds them.
class WidgetOTPHandler : public WidgetAutoPointHandler {};

} // namespace kestrin
