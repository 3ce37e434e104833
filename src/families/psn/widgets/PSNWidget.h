#pragma once

#include "families/psn/model/WidgetPSNHandlers.h"
#include "models/layout/widgets/tracking/AutoPointWidgets.h"

namespace kestrin {

// The position and rotation of a PosiStageNet input's tracker, as the operator's pieces. Main thread.
class PSNWidget : public DescribedAutoPointWidget<PSNWidget, WidgetKind::psn> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    static QString defaultAddress() { return QStringLiteral("1"); }

    using DescribedAutoPointWidget::DescribedAutoPointWidget;
};

// The live renderer of one PSNWidget. Widget handler queue after construction.
class PSNWidgetHandler : public AutoPointTextHandler, public WidgetPSNHandler {
public:
    using AutoPointTextHandler::AutoPointTextHandler;

    QString pointAddress() const override { return pointAddressText(); }
    void update(const AutoPoint& point) override { showPoint(point); }
};

} // namespace kestrin
