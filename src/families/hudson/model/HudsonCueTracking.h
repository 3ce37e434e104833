#pragma once

#include "families/hudson/model/HudsonMessages.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

// What a Hudson elapsed widget is told of its history when the widgets are
// refreshed: when its current cue started and on which playback, and how
// long the cue before it ran and on which playback.
struct HudsonElapsedHistory {
    std::optional<HudsonTime> lastCue;
    std::optional<QString> lastPlayback;
    std::optional<double> previousTime;
    std::optional<QString> previousPlayback;
    friend bool operator==(const HudsonElapsedHistory&, const HudsonElapsedHistory&) = default;
};

// The cues a Hudson connection hands its widgets, derived from the merged
// playback table of every datagram so far. A cue keeps its receipt time while
// its playback reports the same number and state; the latest cue is the one
// that is new or changed, the first in cue order when none is. A plain value,
// confined to the handler's queue.
struct HudsonCueTracking {
    // One per playback whose state is observed, in cue order.
    std::vector<HudsonCueProvider> cues;
    // What cue widgets following every playback show.
    std::optional<HudsonCueProvider> latestCue;
    // One per playback whose cue runs or has completed, whatever is observed.
    std::vector<HudsonCueProvider> elapsedCues;
    // What elapsed widgets following every playback time.
    std::optional<HudsonCueProvider> latestElapsedCue;
    // Per playback, its last change of elapsed cue.
    std::map<QString, HudsonCueTransition> playbackPreviousTransitions;
    // The last change of the latest elapsed cue.
    std::optional<HudsonCueTransition> latestPreviousTransition;

    // The pass over the merged table, with one "now" for every new cue.
    void process(const HudsonPlayback& table, const std::set<HudsonCue::State>& observed, HudsonTime now);

    // The refresh's histories: for each elapsed cue, what an elapsed widget
    // following its playback is told; then, with none for the playback, what
    // one following every playback is told.
    std::vector<std::pair<std::optional<QString>, HudsonElapsedHistory>> elapsedHistories() const;

    // The cue a widget gets from a list: the one of its playback, or the
    // latest when it follows every playback; none when there is no such cue.
    static std::optional<HudsonCueProvider> cueFor(const std::vector<HudsonCueProvider>& list,
                                                   const std::optional<HudsonCueProvider>& latest,
                                                   const std::optional<QString>& playback);

    // Cue order: by state in declaration order, then the playback names
    // compared code point by code point ("10" before "2").
    static bool cueOrder(const std::pair<QString, HudsonCue>& a, const std::pair<QString, HudsonCue>& b);
};

} // namespace kestrin
