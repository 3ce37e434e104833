#pragma once

#include "families/midi/model/WidgetMIDIHandlers.h"
#include "models/layout/widgets/TimecodeTextWidget.h"

namespace kestrin {

// The MIDI timecode a MIDI connection follows, burnt into the picture in a
// preset layout or the operator's own pieces. Main thread.
class MIDITimecodeWidget : public DescribedTimecodeWidget<MIDITimecodeWidget, WidgetKind::midiTimecode, false> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();

    using DescribedTimecodeWidget::DescribedTimecodeWidget;
};

// The live renderer of one MIDI timecode widget. Widget handler queue after construction.
class MIDITimecodeWidgetHandler : public TimecodeTextHandler<MIDITimecode>, public WidgetMIDITimecodeHandler {
public:
    using TimecodeTextHandler::TimecodeTextHandler;

    void update(const std::optional<MIDITimecode>& timecode) override { showTimecode(timecode); }
};

const WidgetComponentFamily& midiTimecodeCustomComponents();

} // namespace kestrin
