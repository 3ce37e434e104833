#pragma once

#include "families/ma3/model/MA3WidgetData.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <cstdint>
#include <optional>

namespace kestrin {

// What a grandMA3 connection feeds to the widget handlers bound to it; every
// call runs on the widget handler queue, with copies of the connection's data.
class WidgetMA3CueFeed : public ConnectionWidgetFeed {
public:
    virtual WidgetMA3CueData ma3Data() const = 0;
    // The sequence's state; none: the sequence was switched off.
    virtual void update(std::int64_t dataPool, std::int64_t sequence, const std::optional<MA3Sequence>& state) = 0;
};

class WidgetMA3ElapsedFeed : public ConnectionWidgetFeed {
public:
    virtual WidgetMA3CueData ma3Data() const = 0;
    virtual void update(std::int64_t dataPool, std::int64_t sequence, const MA3ElapsedCue& cue) = 0;
    // Kept without drawing; the next tick or cue shows it.
    virtual void setElapsedState(const MA3ElapsedState& state) = 0;
};

class WidgetMA3MasterFeed : public ConnectionWidgetFeed {
public:
    virtual WidgetMA3MasterData ma3Data() const = 0;
    virtual void update(const MA3MasterAddress& address, const MA3Master& master) = 0;
};

} // namespace kestrin
