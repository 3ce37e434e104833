#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "families/hudson/model/HudsonCueTracking.h"

#include <QString>

#include <optional>

namespace kestrin {

// What a Hudson connection feeds to the widget handlers bound to it. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue), with
// copies of the connection's data.

// The cue widget: fed the cue of the playback it follows, or the latest cue
// when it follows every playback.
class WidgetHudsonCueHandler : public ConnectionWidgetFeed {
public:
    // The playback name followed, compared exactly; none for every playback.
    virtual std::optional<QString> playback() const = 0;
    virtual void update(const HudsonCueProvider& cue) = 0;
};

// The elapsed widget: fed from the running and completed cues only, and told
// its history when the widgets are refreshed, before the cues come again.
class WidgetHudsonElapsedHandler : public WidgetHudsonCueHandler {
public:
    virtual void setElapsedHistory(const HudsonElapsedHistory& history) = 0;
};

} // namespace kestrin
