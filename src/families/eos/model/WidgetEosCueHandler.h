#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "families/eos/model/EosCue.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrin {

// What an Eos connection feeds to the widget handlers of one cue list. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue).
class WidgetEosCueHandler : public ConnectionWidgetFeed {
public:
    // The cue list whose active cue the handler shows.
    virtual std::int64_t cueList() const = 0;
    // The list's active cue, none when it has none. The completion runs on the
    // widget handler queue once the new picture is placed (at once when
    // nothing changed); it may be empty.
    virtual void update(std::optional<EosCue> cue, std::function<void()> completion) = 0;
};

// The elapsed widget's handler also takes the running state of its list when
// the widgets are refreshed, before the cue itself.
class WidgetEosElapsedHandler : public WidgetEosCueHandler {
public:
    // The start of the list's running cue (none without one) and how long the
    // previous cue ran, in seconds (none without a transition).
    virtual void setRunningState(std::optional<QDateTime> lastCue, std::optional<double> previousTime) = 0;
};

} // namespace kestrin
