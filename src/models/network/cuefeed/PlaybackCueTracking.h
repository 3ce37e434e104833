#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kestrin {

// Seconds between two receipts on the monotonic clock, counted in whole
// microseconds so that the hundredths shown never round up.
inline double playbackSecondsBetween(std::chrono::steady_clock::time_point from,
                                     std::chrono::steady_clock::time_point to) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
}

// A change from one cue to the next on a playback feed: the cue before, and
// when it was replaced.
template <class Provider>
struct PlaybackCueTransition {
    Provider previousCue;
    std::chrono::steady_clock::time_point transitionedAt{};

    // How long the previous cue was current, in seconds.
    double previousDuration() const { return playbackSecondsBetween(previousCue.received, transitionedAt); }
};

// What an elapsed widget of a playback feed is told of its history when the
// widgets are refreshed: when its current cue started and on which playback,
// and how long the cue before it ran and on which playback.
struct PlaybackElapsedHistory {
    std::optional<std::chrono::steady_clock::time_point> lastCue;
    std::optional<QString> lastPlayback;
    std::optional<double> previousTime;
    std::optional<QString> previousPlayback;
    friend bool operator==(const PlaybackElapsedHistory&, const PlaybackElapsedHistory&) = default;
};

// The playbacks of one datagram by name, in the order the datagram listed
// them; a name given twice keeps its first place and takes the later cue.
template <class Cue>
struct NamedPlaybacks {
    std::vector<std::pair<QString, Cue>> playbacks;

    const Cue* find(const QString& name) const {
        for (const auto& [n, cue] : playbacks)
            if (n == name) return &cue;
        return nullptr;
    }
    // Replaces the cue of a known name in its place, appends a new one.
    void insert(const QString& name, const Cue& cue) {
        for (auto& [n, old] : playbacks) {
            if (n == name) {
                old = cue;
                return;
            }
        }
        playbacks.emplace_back(name, cue);
    }
    friend bool operator==(const NamedPlaybacks&, const NamedPlaybacks&) = default;
};

namespace playbackcues {
inline std::optional<QString> name(const QString& playback) { return playback; }
inline std::optional<QString> name(const std::optional<QString>& playback) { return playback; }
} // namespace playbackcues

// The cues a feed of named playbacks (each with its current cue) hands its
// widgets, from the table of one pass. A cue keeps its receipt time while its
// playback reports the same number and state; the latest cue is the first
// new or changed one in cue order, the first in cue order when none is; an
// elapsed widget times the cues whose state the family times. Provider has
// playback, number, received, label and state; equality ignores received.
// A plain value, confined to its handler's queue.
template <class Provider>
struct PlaybackCueTracking {
    using Transition = PlaybackCueTransition<Provider>;
    using Time = std::chrono::steady_clock::time_point;
    using Key = decltype(Provider::playback);
    using Test = std::function<bool(const Provider&)>;

    // One per playback whose state is observed, in cue order.
    std::vector<Provider> cues;
    // What cue widgets following every playback show.
    std::optional<Provider> latestCue;
    // One per playback whose cue is timed, whatever is observed.
    std::vector<Provider> elapsedCues;
    // What elapsed widgets following every playback time.
    std::optional<Provider> latestElapsedCue;
    // Per playback, its last change of elapsed cue.
    std::map<Key, Transition> playbackPreviousTransitions;
    // The last change of the latest elapsed cue.
    std::optional<Transition> latestElapsedPreviousTransition;

    // The pass over a table (its rows timed at now, in the table's order).
    void process(const std::vector<Provider>& table, const Test& observed, const Test& timed, Time now) {
        std::vector<Provider> cueCandidates;
        std::vector<Provider> elapsedCandidates;
        for (auto row : table) {
            row.received = now;
            if (observed(row)) cueCandidates.push_back(row);
            if (timed(row)) elapsedCandidates.push_back(row);
        }

        auto newCues = timedAgainst(cueCandidates, cues);
        std::optional<Provider> newLatest = latestCue;
        if (!newCues.empty()) {
            const auto* changed = firstChanged(newCues, cues);
            newLatest = changed ? *changed : newCues.front();
        }

        auto newElapsed = timedAgainst(elapsedCandidates, elapsedCues);
        std::optional<Provider> newLatestElapsed = latestElapsedCue;
        std::optional<Provider> changedElapsed;
        if (!newElapsed.empty()) {
            const auto* changed = firstChanged(newElapsed, elapsedCues);
            if (changed) changedElapsed = *changed;
            newLatestElapsed = changed ? *changed : newElapsed.front();
        }

        const auto oldElapsed = indexOf(elapsedCues);
        for (const auto& provider : newElapsed) {
            const auto* old = entryIn(oldElapsed, provider);
            if (old && old->received != provider.received)
                playbackPreviousTransitions[provider.playback] = Transition{*old, provider.received};
        }
        const auto stillTimed = indexOf(newElapsed);
        for (auto it = playbackPreviousTransitions.begin(); it != playbackPreviousTransitions.end();) {
            if (stillTimed.contains(playbackcues::name(it->first).value_or(QString())))
                ++it;
            else
                it = playbackPreviousTransitions.erase(it);
        }
        if (changedElapsed && latestElapsedCue && latestElapsedCue->received != changedElapsed->received)
            latestElapsedPreviousTransition = Transition{*latestElapsedCue, changedElapsed->received};

        cues = std::move(newCues);
        latestCue = std::move(newLatest);
        elapsedCues = std::move(newElapsed);
        latestElapsedCue = std::move(newLatestElapsed);
    }

    // The refresh's histories: for each elapsed cue, what an elapsed widget
    // following its playback is told; then, with none for the playback, what
    // one following every playback is told.
    std::vector<std::pair<std::optional<QString>, PlaybackElapsedHistory>> elapsedHistories() const {
        std::vector<std::pair<std::optional<QString>, PlaybackElapsedHistory>> out;
        for (const auto& cue : elapsedCues) {
            const auto found = playbackPreviousTransitions.find(cue.playback);
            out.emplace_back(playbackcues::name(cue.playback),
                             history(cue, found == playbackPreviousTransitions.end() ? nullptr : &found->second));
        }
        if (latestElapsedCue)
            out.emplace_back(std::nullopt, history(*latestElapsedCue, latestElapsedPreviousTransition
                                                                          ? &*latestElapsedPreviousTransition
                                                                          : nullptr));
        return out;
    }

    // The cue a widget gets from a list: the one of its playback, or the
    // latest when it follows every playback; none when there is no such cue.
    static std::optional<Provider> cueFor(const std::vector<Provider>& list, const std::optional<Provider>& latest,
                                          const std::optional<QString>& playback) {
        if (!playback) return latest;
        if (const auto* found = entryOf(list, Key(*playback))) return *found;
        return std::nullopt;
    }

    // Cue order: by state in declaration order, then the playback names
    // compared code point by code point ("10" before "2").
    static bool cueOrder(const Provider& a, const Provider& b) {
        if (a.state != b.state) return a.state < b.state;
        // UTF-8 bytes sort as the code points do.
        return playbackcues::name(a.playback).value_or(QString()).toUtf8() <
               playbackcues::name(b.playback).value_or(QString()).toUtf8();
    }

private:
    static const Provider* entryOf(const std::vector<Provider>& list, const Key& playback) {
        for (const auto& provider : list)
            if (provider.playback == playback) return &provider;
        return nullptr;
    }

    // The first cue of each playback in a list, by name: a table names each
    // playback once, so a datagram of n playbacks costs n look-ups, not n².
    using Index = QHash<QString, const Provider*>;
    static Index indexOf(const std::vector<Provider>& list) {
        Index index;
        index.reserve(static_cast<qsizetype>(list.size()));
        for (const auto& provider : list) {
            const QString name = playbackcues::name(provider.playback).value_or(QString());
            if (!index.contains(name)) index.insert(name, &provider);
        }
        return index;
    }
    static const Provider* entryIn(const Index& index, const Provider& provider) {
        const auto found = index.constFind(playbackcues::name(provider.playback).value_or(QString()));
        if (found == index.constEnd() || !(found.value()->playback == provider.playback)) return nullptr;
        return found.value();
    }

    // The candidates in cue order, each keeping the receipt of the current
    // list's cue of its playback while number and state stay.
    static std::vector<Provider> timedAgainst(const std::vector<Provider>& unsorted,
                                              const std::vector<Provider>& current) {
        // Sorted by position, so no provider is moved about half-built.
        std::vector<std::size_t> order(unsorted.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Each name's bytes once, not at every comparison.
        std::vector<QByteArray> names;
        names.reserve(unsorted.size());
        for (const auto& provider : unsorted)
            names.push_back(playbackcues::name(provider.playback).value_or(QString()).toUtf8());
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (unsorted[a].state != unsorted[b].state) return unsorted[a].state < unsorted[b].state;
            return names[a] < names[b];
        });
        const auto index = indexOf(current);
        std::vector<Provider> candidates;
        candidates.reserve(order.size());
        for (const auto i : order) {
            candidates.push_back(unsorted[i]);
            auto& provider = candidates.back();
            const auto* old = entryIn(index, provider);
            if (old && old->number == provider.number && old->state == provider.state) provider.received = old->received;
        }
        return candidates;
    }

    // The first provider that is new or changed against the current list.
    static const Provider* firstChanged(const std::vector<Provider>& list, const std::vector<Provider>& current) {
        const auto index = indexOf(current);
        for (const auto& provider : list) {
            const auto* old = entryIn(index, provider);
            if (!old || old->number != provider.number || old->state != provider.state) return &provider;
        }
        return nullptr;
    }

    static PlaybackElapsedHistory history(const Provider& cue, const Transition* transition) {
        PlaybackElapsedHistory out{cue.received, playbackcues::name(cue.playback), std::nullopt, std::nullopt};
        if (transition) {
            out.previousTime = transition->previousDuration();
            out.previousPlayback = playbackcues::name(transition->previousCue.playback);
        }
        return out;
    }
};

} // namespace kestrin
