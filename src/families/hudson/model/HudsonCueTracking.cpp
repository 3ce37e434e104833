#include "families/hudson/model/HudsonCueTracking.h"

#include <algorithm>

namespace kestrin {

namespace {

using Entry = std::pair<QString, HudsonCue>;

const HudsonCueProvider* entryOf(const std::vector<HudsonCueProvider>& list, const QString& playback) {
    for (const auto& provider : list)
        if (provider.playback == playback) return &provider;
    return nullptr;
}

// The candidates in cue order, as providers timed against the current list.
std::vector<HudsonCueProvider> providers(std::vector<Entry> candidates, const std::vector<HudsonCueProvider>& current,
                                         HudsonTime now) {
    std::stable_sort(candidates.begin(), candidates.end(), HudsonCueTracking::cueOrder);
    std::vector<HudsonCueProvider> out;
    out.reserve(candidates.size());
    for (const auto& [name, cue] : candidates) {
        HudsonCueProvider provider{name, HudsonMessages::cueNumberText(cue.cue), now, cue.label, cue.state};
        for (const auto& old : current) {
            if (old.playback == name && old.number == provider.number && old.state == provider.state) {
                provider.received = old.received;
                break;
            }
        }
        out.push_back(std::move(provider));
    }
    return out;
}

// The first provider that is new or changed against the current list.
const HudsonCueProvider* firstChanged(const std::vector<HudsonCueProvider>& list,
                                      const std::vector<HudsonCueProvider>& current) {
    for (const auto& provider : list) {
        const auto* old = entryOf(current, provider.playback);
        if (!old || old->number != provider.number || old->state != provider.state) return &provider;
    }
    return nullptr;
}

} // namespace

bool HudsonCueTracking::cueOrder(const Entry& a, const Entry& b) {
    if (a.second.state != b.second.state) return a.second.state < b.second.state;
    // UTF-8 bytes sort as the code points do.
    return a.first.toUtf8() < b.first.toUtf8();
}

void HudsonCueTracking::process(const HudsonPlayback& table, const std::set<HudsonCue::State>& observed,
                                HudsonTime now) {
    std::vector<Entry> cueCandidates;
    std::vector<Entry> elapsedCandidates;
    for (const auto& entry : table.playbacks) {
        const auto state = entry.second.state;
        if (observed.count(state)) cueCandidates.push_back(entry);
        if (state == HudsonCue::State::running || state == HudsonCue::State::completed)
            elapsedCandidates.push_back(entry);
    }

    auto newCues = providers(std::move(cueCandidates), cues, now);
    std::optional<HudsonCueProvider> newLatest = latestCue;
    if (!newCues.empty()) {
        const auto* changed = firstChanged(newCues, cues);
        newLatest = changed ? *changed : newCues.front();
    }

    auto newElapsed = providers(std::move(elapsedCandidates), elapsedCues, now);
    std::optional<HudsonCueProvider> newLatestElapsed = latestElapsedCue;
    std::optional<HudsonCueProvider> changedElapsed;
    if (!newElapsed.empty()) {
        const auto* changed = firstChanged(newElapsed, elapsedCues);
        if (changed) changedElapsed = *changed;
        newLatestElapsed = changed ? *changed : newElapsed.front();
    }

    for (const auto& provider : newElapsed) {
        const auto* old = entryOf(elapsedCues, provider.playback);
        if (old && old->received != provider.received)
            playbackPreviousTransitions[provider.playback] = HudsonCueTransition{*old, provider.received};
    }
    for (auto it = playbackPreviousTransitions.begin(); it != playbackPreviousTransitions.end();) {
        if (entryOf(newElapsed, it->first))
            ++it;
        else
            it = playbackPreviousTransitions.erase(it);
    }
    if (changedElapsed && latestElapsedCue && latestElapsedCue->received != changedElapsed->received)
        latestPreviousTransition = HudsonCueTransition{*latestElapsedCue, changedElapsed->received};

    cues = std::move(newCues);
    latestCue = std::move(newLatest);
    elapsedCues = std::move(newElapsed);
    latestElapsedCue = std::move(newLatestElapsed);
}

std::vector<std::pair<std::optional<QString>, HudsonElapsedHistory>> HudsonCueTracking::elapsedHistories() const {
    const auto history = [](const HudsonCueProvider& cue, const std::optional<HudsonCueTransition>& transition) {
        HudsonElapsedHistory out{cue.received, cue.playback, std::nullopt, std::nullopt};
        if (transition) {
            out.previousTime = transition->previousDuration();
            out.previousPlayback = transition->previousCue.playback;
        }
        return out;
    };
    std::vector<std::pair<std::optional<QString>, HudsonElapsedHistory>> out;
    for (const auto& cue : elapsedCues) {
        const auto found = playbackPreviousTransitions.find(cue.playback);
        const std::optional<HudsonCueTransition> transition =
            found == playbackPreviousTransitions.end() ? std::nullopt : std::optional(found->second);
        out.emplace_back(cue.playback, history(cue, transition));
    }
    if (latestElapsedCue) out.emplace_back(std::nullopt, history(*latestElapsedCue, latestPreviousTransition));
    return out;
}

std::optional<HudsonCueProvider> HudsonCueTracking::cueFor(const std::vector<HudsonCueProvider>& list,
                                                           const std::optional<HudsonCueProvider>& latest,
                                                           const std::optional<QString>& playback) {
    if (!playback) return latest;
    if (const auto* found = entryOf(list, *playback)) return *found;
    return std::nullopt;
}

} // namespace kestrin
