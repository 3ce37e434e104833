#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/cuefeed/PlaybackCueTracking.h"
#include "families/sts/model/STSMessages.h"

#include <QString>

#include <chrono>
#include <optional>

namespace kestrin {

// When a cue was first seen; a monotonic clock, so that a step of the wall
// clock never bends an elapsed time.
using STSTime = std::chrono::steady_clock::time_point;

// One cue as the STS handler keeps it and the widgets receive it. A cue of
// a plain-text datagram has no playback, number or state; its label is the
// whole text.
struct STSCueProvider {
    std::optional<QString> playback;
    std::optional<QString> number;
    STSTime received{};
    QString label;
    std::optional<STSCue::State> state;

    // The receipt time takes no part.
    friend bool operator==(const STSCueProvider& a, const STSCueProvider& b) {
        return a.playback == b.playback && a.number == b.number && a.label == b.label && a.state == b.state;
    }
};

using STSCueTransition = PlaybackCueTransition<STSCueProvider>;
using STSElapsedHistory = PlaybackElapsedHistory;

// What an STS connection feeds to the widget handlers bound to it. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue), with
// copies of the connection's data.

// The cue widget: fed the cue of the playback it follows, or the latest cue
// when it follows every playback (every plain-text cue, whatever it follows).
class WidgetSTSCueHandler : public ConnectionWidgetFeed {
public:
    // The playback name followed, compared exactly; none for every playback.
    virtual std::optional<QString> playback() const = 0;
    virtual void update(const STSCueProvider& cue) = 0;
};

// The elapsed widget: fed the started cues (and every plain-text cue), and
// told its history when the widgets are refreshed, before the cues come again.
class WidgetSTSElapsedHandler : public WidgetSTSCueHandler {
public:
    virtual void setElapsedHistory(const STSElapsedHistory& history) = 0;
};

} // namespace kestrin
