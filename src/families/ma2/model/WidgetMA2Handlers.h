#pragma once

#include "families/ma2/model/MA2Messages.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <optional>

namespace kestrin {

// What a grandMA2 connection feeds to the widget handlers bound to it. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue), with
// copies of the connection's data.

// A grandMA2 widget handler: what it follows.
class WidgetMA2CueHandler : public ConnectionWidgetFeed {
public:
    virtual WidgetMA2CueData ma2Data() const = 0;
};

// The cue widget: fed each changed cue of the executors it follows.
class WidgetMA2CueFeed : public WidgetMA2CueHandler {
public:
    virtual void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) = 0;
};

// The elapsed widget: fed each started cue, and its state on a refresh.
class WidgetMA2ElapsedFeed : public WidgetMA2CueHandler {
public:
    virtual void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) = 0;
    virtual void setElapsedState(const MA2ElapsedState& state) = 0;
};

} // namespace kestrin
