#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/timecode/TimecodeMessage.h"

#include <optional>

namespace kestrin {

// What a linear-timecode connection feeds to the LTC widget handlers bound
// to it: the latest decoded position, none while no timecode is known. Runs
// on the widget handler queue (ConnectionWidgetFeeds::queue).
class WidgetLTCHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const std::optional<LinearTimecodeMessage>& timecode) = 0;
};

} // namespace kestrin
