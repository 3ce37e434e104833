#include "families/emtech/model/EmtechCueRecords.h"

#include <algorithm>

namespace kestrin {

namespace {

using Time = std::chrono::steady_clock::time_point;

const EmtechCue* firstOf(const std::vector<EmtechCue>& cues, std::int64_t player) {
    const auto it = std::find_if(cues.begin(), cues.end(), [&](const EmtechCue& c) { return c.playback == player; });
    return it == cues.end() ? nullptr : &*it;
}

// A player keeps the time its cue was first seen while number and state stay.
EmtechCue cueFor(const EmtechPlayback& player, const std::vector<EmtechCue>& earlier, Time now) {
    EmtechCue cue{player.id, player.cue, now, player.label, player.state};
    for (const auto& before : earlier) {
        if (before.playback == cue.playback && before.number == cue.number && before.state == cue.state) {
            cue.received = before.received;
            break;
        }
    }
    return cue;
}

bool isNewOrChanged(const EmtechCue& cue, const std::vector<EmtechCue>& earlier) {
    const auto* before = firstOf(earlier, cue.playback);
    return !before || before->number != cue.number || before->state != cue.state;
}

std::optional<EmtechCue> firstNewOrChanged(const std::vector<EmtechCue>& cues, const std::vector<EmtechCue>& earlier) {
    for (const auto& cue : cues)
        if (isNewOrChanged(cue, earlier)) return cue;
    return std::nullopt;
}

double secondsBetween(Time from, Time to) {
    // Whole microseconds, so the hundredths never round up.
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
}

EmtechElapsedSeed seedFrom(std::optional<std::int64_t> player, const EmtechCue& cue,
                           const EmtechCueTransition* transition) {
    EmtechElapsedSeed seed{player, cue.received, cue.playback, std::nullopt, std::nullopt};
    if (transition) {
        seed.previousTime = secondsBetween(transition->previousCue.received, transition->transitionedAt);
        seed.previousPlaybackNumber = transition->previousCue.playback;
    }
    return seed;
}

} // namespace

std::vector<EmtechPlayback> emtechDisplayOrder(std::vector<EmtechPlayback> players) {
    std::stable_sort(players.begin(), players.end(), [](const EmtechPlayback& a, const EmtechPlayback& b) {
        if (a.state != b.state) return static_cast<int>(a.state) < static_cast<int>(b.state);
        return a.id < b.id;
    });
    return players;
}

EmtechCueRecords::Result EmtechCueRecords::process(const EmtechInfo* newInfo, Time now) {
    const EmtechInfo* source = newInfo ? newInfo : (info ? &*info : nullptr);
    if (!source) return {};
    const bool fresh = newInfo != nullptr;
    const auto ordered = emtechDisplayOrder(source->playbacks);

    std::vector<EmtechCue> cueList;
    std::vector<EmtechCue> elapsedList;
    for (const auto& player : ordered) {
        if (observedStates.contains(player.state)) cueList.push_back(cueFor(player, cues, now));
        if (player.state == EmtechPlayback::State::active) elapsedList.push_back(cueFor(player, elapsedCues, now));
    }

    auto latest = latestCue;
    if (fresh && !cueList.empty()) latest = firstNewOrChanged(cueList, cues).value_or(cueList.front());

    const auto changedElapsed = fresh ? firstNewOrChanged(elapsedList, elapsedCues) : std::nullopt;
    auto latestElapsed = latestElapsedCue;
    if (changedElapsed)
        latestElapsed = changedElapsed;
    else if (fresh && !elapsedList.empty())
        latestElapsed = elapsedList.front();

    for (const auto& cue : elapsedList) {
        const auto* before = firstOf(elapsedCues, cue.playback);
        if (before && before->received != cue.received)
            playbackPreviousTransitions[cue.playback] = EmtechCueTransition{*before, cue.received};
    }
    std::erase_if(playbackPreviousTransitions,
                  [&](const auto& entry) { return firstOf(elapsedList, entry.first) == nullptr; });

    if (changedElapsed && latestElapsedCue && latestElapsedCue->received != changedElapsed->received)
        latestPreviousTransition = EmtechCueTransition{*latestElapsedCue, changedElapsed->received};

    Result result;
    result.cues = EmtechCueDelivery{latest, cueList, latestElapsed, elapsedList};
    cues = std::move(cueList);
    latestCue = std::move(latest);
    elapsedCues = std::move(elapsedList);
    latestElapsedCue = std::move(latestElapsed);

    EmtechAxes map;
    for (const auto& axis : source->axes) map.insert(axis.name, axis);
    result.axes = map;
    axes = std::move(map);
    return result;
}

std::vector<EmtechElapsedSeed> EmtechCueRecords::refreshSeeds() const {
    std::vector<EmtechElapsedSeed> seeds;
    for (const auto& cue : elapsedCues) {
        const auto found = playbackPreviousTransitions.find(cue.playback);
        seeds.push_back(seedFrom(cue.playback, cue, found == playbackPreviousTransitions.end() ? nullptr : &found->second));
    }
    if (latestElapsedCue)
        seeds.push_back(seedFrom(std::nullopt, *latestElapsedCue,
                                 latestPreviousTransition ? &*latestPreviousTransition : nullptr));
    return seeds;
}

} // namespace kestrin
