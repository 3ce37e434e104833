#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/midi/MIDIMessages.h"
#include "models/network/timecode/TimecodeMessage.h"

#include <optional>

namespace kestrin {

// What an ETC Response connection feeds to the widget handlers bound to it.
// Every call runs on the widget handler queue (ConnectionWidgetFeeds::queue),
// with copies of the connection's data.

// The show-control widget: every MIDI Show Control message that passed the
// connection's filter.
class WidgetETCResponseShowControlHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const MIDIShowControl& message) = 0;
};

// The timecode widget: the latest position, MIDI or SMPTE; none while no
// timecode is known.
class WidgetETCResponseTimecodeHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const std::optional<TimecodeMessage>& timecode) = 0;
};

} // namespace kestrin
