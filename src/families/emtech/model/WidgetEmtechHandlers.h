#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "families/emtech/model/EmtechCueRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrin {

// Which players an Emtech cue or elapsed widget follows; the raw value is stored.
enum class WidgetEmtechObservePlaybacks : int { all = 1, playback = 2 };

struct WidgetEmtechCueData {
    WidgetEmtechObservePlaybacks observePlaybacks = WidgetEmtechObservePlaybacks::playback;
    // Kept while all players are followed.
    std::int64_t playback = 1;
    friend bool operator==(const WidgetEmtechCueData&, const WidgetEmtechCueData&) = default;
};

// What an Emtech connection feeds to the widget handlers bound to it. Every
// call runs on the widget handler queue (ConnectionWidgetFeeds::queue), with
// copies of the connection's data.

// The cue widget: the cue of its player, or the latest cue.
class WidgetEmtechCueHandler : public ConnectionWidgetFeed {
public:
    virtual WidgetEmtechCueData emtechData() const = 0;
    virtual void update(const EmtechCue& cue) = 0;
};

// The elapsed widget: the cue of its active player, or the latest elapsed
// cue; on a refresh first the seed of the running cue and the one before it.
class WidgetEmtechElapsedHandler : public WidgetEmtechCueHandler {
public:
    // Sets the times only; the widget draws on its own clock.
    virtual void seed(const EmtechElapsedSeed& seed) = 0;
};

// The input/output widget: fed the axes when one of its names is there.
class WidgetEmtechIOHandler : public ConnectionWidgetFeed {
public:
    virtual std::vector<QString> observedAxisNames() const = 0;
    virtual void update(const EmtechAxes& axes) = 0;
};

} // namespace kestrin
