#pragma once

#include "families/emtech/model/EmtechConnection.h"
#include "families/emtech/model/EmtechMessages.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kestrin {

// The axes of the last datagram, by name; a later axis of the same name wins.
using EmtechAxes = QHash<QString, EmtechAxis>;

// What a refresh gives the elapsed widgets of one player (or of all players
// when player is none): when the running cue began and how long the cue
// before it ran.
struct EmtechElapsedSeed {
    std::optional<std::int64_t> player;
    std::chrono::steady_clock::time_point lastCue;
    std::int64_t lastPlaybackNumber = 0;
    std::optional<double> previousTime;
    std::optional<std::int64_t> previousPlaybackNumber;
};

// The cues one processing run hands to the cue and elapsed widgets.
struct EmtechCueDelivery {
    std::optional<EmtechCue> latestCue;
    std::vector<EmtechCue> cues;
    std::optional<EmtechCue> latestElapsedCue;
    std::vector<EmtechCue> elapsedCues;
};

// What an Emtech connection keeps of its feed, and how each datagram changes
// it. A plain value: the handler owns one on its class queue.
struct EmtechCueRecords {
    EmtechObservedStates observedStates;
    std::optional<EmtechInfo> info;
    std::vector<EmtechCue> cues;
    std::optional<EmtechCue> latestCue;
    std::vector<EmtechCue> elapsedCues;
    std::optional<EmtechCue> latestElapsedCue;
    std::map<std::int64_t, EmtechCueTransition> playbackPreviousTransitions;
    std::optional<EmtechCueTransition> latestPreviousTransition;
    std::optional<EmtechAxes> axes;

    struct Result {
        std::optional<EmtechCueDelivery> cues;
        std::optional<EmtechAxes> axes;
    };
    // A new datagram (or none for a refresh, which re-sends the stored one):
    // the records are brought up to date and the result is what the widgets
    // get. Nothing without a datagram ever stored. Does not store info.
    Result process(const EmtechInfo* newInfo, std::chrono::steady_clock::time_point now);

    // The seeds a refresh hands to the elapsed widgets before the cues.
    std::vector<EmtechElapsedSeed> refreshSeeds() const;
};

// Active before inactive, then by player number; stable.
std::vector<EmtechPlayback> emtechDisplayOrder(std::vector<EmtechPlayback> players);

} // namespace kestrin
