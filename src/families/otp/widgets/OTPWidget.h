#pragma once

#include "families/otp/model/WidgetOTPHandlers.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"

namespace kestrin {

// The position and rotation of an OTP input's point, as the operator's pieces. Main thread.
class OTPWidget : public DescribedAutoPointWidget<OTPWidget, WidgetKind::otp> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static QString defaultAddress() { return QStringLiteral("1/1/1"); }

    using DescribedAutoPointWidget::DescribedAutoPointWidget;
};

// The live renderer of one OTPWidget. Widget handler queue after construction.
class OTPWidgetHandler : public AutoPointTextHandler, public WidgetOTPHandler {
public:
    using AutoPointTextHandler::AutoPointTextHandler;

    QString pointAddress() const override { return pointAddressText(); }
    void update(const AutoPoint& point) override { showPoint(point); }
};

} // namespace kestrin
