#pragma once

#include "families/etcresponse/model/WidgetETCResponseHandlers.h"
#include "models/layout/widgets/TimecodeTextWidget.h"

namespace kestrin {

// The timecode an ETC Response gateway reports (MIDI or SMPTE), burnt into
// the picture in a preset layout or the operator's own pieces. Main thread.
class ETCResponseTimecodeWidget
    : public DescribedTimecodeWidget<ETCResponseTimecodeWidget, WidgetKind::etcResponseTimecode, false> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedTimecodeWidget::DescribedTimecodeWidget;
};

// The live renderer of one ETC Response timecode widget. Widget handler
// queue after construction.
class ETCResponseTimecodeWidgetHandler : public TimecodeTextHandler<TimecodeMessage>,
                                         public WidgetETCResponseTimecodeHandler {
public:
    using TimecodeTextHandler::TimecodeTextHandler;

    void update(const std::optional<TimecodeMessage>& timecode) override { showTimecode(timecode); }
};

// The pieces of the ETC Response timecode kind (no freewheel mark).
const WidgetComponentFamily& etcResponseTimecodeCustomComponents();

} // namespace kestrin
