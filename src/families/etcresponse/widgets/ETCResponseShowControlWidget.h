#pragma once

#include "families/etcresponse/model/WidgetETCResponseHandlers.h"
#include "models/layout/widgets/ShowControlTextWidget.h"

namespace kestrin {

// The last MIDI Show Control message an ETC Response gateway passed on,
// as one line of the operator's pieces. Main thread.
class ETCResponseShowControlWidget
    : public DescribedShowControlWidget<ETCResponseShowControlWidget, WidgetKind::etcResponseShowControl> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedShowControlWidget::DescribedShowControlWidget;
};

// The live renderer of one ETC Response show-control widget. Widget handler
// queue after construction.
class ETCResponseShowControlWidgetHandler : public ShowControlTextHandler, public WidgetETCResponseShowControlHandler {
public:
    using ShowControlTextHandler::ShowControlTextHandler;

    void update(const MIDIShowControl& message) override { showMessage(message); }
};

const WidgetComponentFamily& etcResponseShowControlCustomComponents();

} // namespace kestrin
