#pragma once

#include "families/ltc/model/WidgetLTCHandlers.h"
#include "models/layout/widgets/TimecodeTextWidget.h"

namespace kestrin {

// The linear timecode an LTC connection decodes from audio, burnt into the
// picture with its freewheel mark ("*" while the decoder mends the frames).
// Main thread.
class LTCWidget : public DescribedTimecodeWidget<LTCWidget, WidgetKind::ltc, true> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedTimecodeWidget::DescribedTimecodeWidget;
};

// The live renderer of one LTC widget. Widget handler queue after construction.
class LTCWidgetHandler : public TimecodeTextHandler<LinearTimecodeMessage>, public WidgetLTCHandler {
public:
    using TimecodeTextHandler::TimecodeTextHandler;

    void update(const std::optional<LinearTimecodeMessage>& timecode) override { showTimecode(timecode); }
};

// The pieces of the LTC kind: the timecode pieces and the freewheel mark.
const WidgetComponentFamily& ltcCustomComponents();

} // namespace kestrin
