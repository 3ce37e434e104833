#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "families/showmotion/model/ShowMotionPlayback.h"

#include <QString>

#include <chrono>
#include <optional>

namespace kestrin {

using ShowMotionTime = std::chrono::steady_clock::time_point;

// One cue as the handler keeps it and the widgets receive it: received is
// when its number was first seen in its role (latest or elapsed) and is not
// part of what is shown.
struct ShowMotionCue {
    QString number;
    ShowMotionTime received;
    QString label;
    ShowMotionPlayback::State state = ShowMotionPlayback::State::systemFault;

    bool operator==(const ShowMotionCue& other) const {
        return number == other.number && label == other.label && state == other.state;
    }
};

// The moment the elapsed cue was replaced.
struct ShowMotionCueTransition {
    ShowMotionCue previousCue;
    ShowMotionTime transitionedAt;
    // How long the previous cue was the elapsed cue, in seconds.
    double duration() const { return std::chrono::duration<double>(transitionedAt - previousCue.received).count(); }
};

// What a ShowMotion connection feeds to the widget handlers bound to it, on
// the widget handler queue, with copies.

// The cue widget: the latest cue among the observed states.
class WidgetShowMotionCueHandler : public ConnectionWidgetFeed {
public:
    virtual void update(const ShowMotionCue& cue) = 0;
};

// The elapsed widget: the running or completed cue, and on a refresh when it
// arrived and how long the previous one stood.
class WidgetShowMotionElapsedHandler : public ConnectionWidgetFeed {
public:
    virtual void updateElapsed(const ShowMotionCue& cue) = 0;
    virtual void setElapsed(std::optional<ShowMotionTime> lastCue, std::optional<double> previousTime) = 0;
};

} // namespace kestrin
