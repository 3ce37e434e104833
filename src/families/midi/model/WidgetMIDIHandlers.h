#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/midi/MIDIMessages.h"

#include <optional>

namespace kestrin {

// What a MIDI connection feeds to the widget handlers bound to it. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue), with
// copies of the connection's data.

// The MIDI Show Control widget: every message that passed the filter.
class WidgetMIDIShowControlHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const MIDIShowControl& message) = 0;
};

// The MIDI timecode widget: the latest position; none while no timecode is known.
class WidgetMIDITimecodeHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const std::optional<MIDITimecode>& timecode) = 0;
};

} // namespace kestrin
