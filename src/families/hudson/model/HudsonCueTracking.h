#pragma once

#include "families/hudson/model/HudsonMessages.h"

#include <QString>

#include <optional>
#include <set>

namespace kestrin {

// What a Hudson elapsed widget is told of its history when the widgets are
// refreshed.
using HudsonElapsedHistory = PlaybackElapsedHistory;

// The cues a Hudson connection hands its widgets, derived from the merged
// playback table of every datagram so far; the observed states reach the cue
// widgets, running and completed cues the elapsed ones. A plain value,
// confined to the handler's queue.
struct HudsonCueTracking : PlaybackCueTracking<HudsonCueProvider> {
    using PlaybackCueTracking::process;
    // The pass over the merged table, with one "now" for every new cue.
    void process(const HudsonPlayback& table, const std::set<HudsonCue::State>& observed, HudsonTime now);
};

} // namespace kestrin
