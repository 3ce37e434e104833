/*
 * Turns one decoded console message at a time into changes to the kept tables and a list of feeds
 * that describe those changes. receive resolves the address, checks the length of the texts, and
 * hands over to receiveSequence or receiveMaster. Both work out what the message would add in
 * entries and text bytes before they store anything, so a refusal for a full table or text total
 * leaves the tables and counters alone. refresh reads the same tables and builds feeds from them
 * without changing anything. The counters sequenceCount_, masterCount_ and keptTextBytes_ must
 * move together with the tables, because the bounds are checked against them.
 */
#include "families/ma3/model/MA3ConsoleState.h"

namespace kestrin {

namespace {

using Refusal = MA3ConsoleState::Refusal;

// Whole microseconds first, then seconds: a gap of 2.5 s becomes 2500000 and is returned as 2.5.
// Anything finer than a microsecond is cut off, and the result is negative if to lies before from.
double secondsBetween(MA3ConsoleState::Time from, MA3ConsoleState::Time to) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
}

// Counts UTF-16 units times their size, so a text of three plain letters costs 6 bytes. A missing
// text and an empty one both cost 0.
std::size_t textBytes(const std::optional<QString>& text) {
    return text ? std::size_t(text->size()) * sizeof(QChar) : 0;
}
std::size_t textBytes(const std::optional<MA3Sequence>& sequence) {
    return sequence ? textBytes(sequence->cueInfo) + textBytes(sequence->keyFunction) + textBytes(sequence->faderFunction)
                    : 0;
}
std::size_t textBytes(const MA3Master& master) { return textBytes(master.keyFunction) + textBytes(master.faderFunction); }

// True when the cue began something and came at another time than the given one. Two cues stamped
// with the same instant therefore make no transition between them.
bool isStartAt(const std::optional<MA3ElapsedCue>& cue, MA3ConsoleState::Time other) {
    return cue && cue->isStart && cue->received != other;
}

} // namespace

// Picks one of the three transitions the feed carries, by what the widget follows, with the
// sequence's own as the default. The pointer avoids copying the transition.
MA3ElapsedState MA3ConsoleState::RestoreFeed::stateFor(const WidgetMA3CueData& data) const {
    const std::optional<MA3CueTransition>* transition = &sequenceTransition;
    switch (data.transitionFollowed()) {
    case WidgetMA3CueData::Transition::sequence: break;
    case WidgetMA3CueData::Transition::pool: transition = &poolTransition; break;
    case WidgetMA3CueData::Transition::connection: transition = &connectionTransition; break;
    }
    MA3ElapsedState state;
    state.lastCue = start;
    state.lastDataPoolNumber = dataPool;
    state.lastSequenceNumber = sequence;
    // Without a transition the three previous fields keep their defaults. With one, a previous cue
    // received at 10.0 s and a transition at 12.5 s give a previousTime of 2.5.
    if (const auto& t = *transition) {
        state.previousTime = secondsBetween(t->previousCue.received, t->transitionedAt);
        state.previousDataPoolNumber = t->previousDataPoolNumber;
        state.previousSequenceNumber = t->previousSequenceNumber;
    }
    return state;
}

// Merges a message into the kept state and says whether anything changed. The caller needs added
// to count a new sequence once. An off keeps its entry with an empty value, so a sequence that is
// switched off still counts towards the bound and is not added again when it comes back.
std::pair<std::optional<MA3Sequence>, bool> MA3ConsoleState::DataPoolSequences::update(const MA3Sequence& partial,
                                                                                      bool& added) {
    const bool off = partial.isOff();
    const auto entry = sequences.find(partial.number);
    added = entry == sequences.end();
    if (added) {
        if (off) {
            sequences.emplace(partial.number, std::nullopt);
            newestSequence.reset();
            return {std::nullopt, true};
        }
        sequences.emplace(partial.number, partial);
        newestSequence = partial;
        return {partial, true};
    }
    auto& kept = entry->second;
    if (!kept) {
        // A repeated off changes nothing and leaves newestSequence with whatever sequence set it.
        if (off) return {std::nullopt, false};
        // Coming back from an off starts from this message alone; nothing from before the off is
        // merged in. The text count in receiveSequence relies on the same rule.
        kept = partial;
        newestSequence = partial;
        return {partial, true};
    }
    if (off) {
        kept.reset();
        newestSequence.reset();
        return {std::nullopt, true};
    }
    // Merging into a copy allows the comparison with the kept state. A message that repeats known
    // values reports no change and does not make its sequence the newest.
    MA3Sequence merged = *kept;
    merged.merge(partial);
    if (merged == *kept) return {merged, false};
    kept = merged;
    newestSequence = merged;
    return {merged, true};
}

std::variant<Refusal, std::vector<MA3ConsoleState::Feed>> MA3ConsoleState::receive(
    std::string_view address, const std::vector<OSCArgument>& arguments, MA3Version version, Time now) {
    const auto message = MA3Message::parse(address, version);
    // An address of no object of this console version is ignored.
    if (!message) return std::vector<Feed>{};
    for (const auto& argument : arguments) {
        // Measured in bytes as received and checked before any table is touched: 1024 bytes pass,
        // 1025 refuse the whole message.
        if (const auto* text = std::get_if<std::string>(&argument.value()); text && text->size() > maximumTextBytes)
            return Refusal{"A text argument is longer than " + std::to_string(maximumTextBytes) + " bytes"};
    }
    mostRecentMessage_ = message;
    return std::visit(
        [&](const auto& m) -> std::variant<Refusal, std::vector<Feed>> {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, MA3Message::Sequence>) {
                return receiveSequence(m.dataPool, m.sequenceNumber, arguments, now);
            } else if constexpr (std::is_same_v<M, MA3Message::GrandMaster>) {
                const auto subtype = ma3GrandMasterFromRaw(m.subtype);
                if (!subtype) return std::vector<Feed>{};
                return receiveMaster(std::nullopt, {MA3MasterType::grand, *subtype, std::nullopt}, arguments);
            } else if constexpr (std::is_same_v<M, MA3Message::GrandMasterWorld>) {
                // The only master kind that is passed a data pool, so it is kept in that pool's
                // table; the others go to otherMasters_.
                return receiveMaster(m.dataPool, {MA3MasterType::grand, MA3GrandMaster::world, m.world}, arguments);
            } else if constexpr (std::is_same_v<M, MA3Message::GrandMasterUserEnv>) {
                // Here the first of exactly three arguments names the fader, and the address gives
                // only the user environment. Any other argument count, or a name that is not
                // known, yields no feeds.
                const auto fader = arguments.size() == 3 ? ma3args::text(arguments[0]) : std::nullopt;
                const auto subtype = fader ? ma3GrandMasterFromUserEnvFader(*fader) : std::nullopt;
                if (!subtype) return std::vector<Feed>{};
                return receiveMaster(std::nullopt, {MA3MasterType::grand, *subtype, m.userEnv}, arguments);
            } else if constexpr (std::is_same_v<M, MA3Message::SpeedMaster>) {
                const auto subtype = ma3SpeedMasterFromRaw(m.subtype);
                if (!subtype) return std::vector<Feed>{};
                return receiveMaster(std::nullopt, {MA3MasterType::speed, *subtype, std::nullopt}, arguments);
            } else {
                const auto subtype = ma3PlaybackMasterFromRaw(m.subtype);
                if (!subtype) return std::vector<Feed>{};
                return receiveMaster(std::nullopt, {MA3MasterType::playback, *subtype, std::nullopt}, arguments);
            }
        },
        message->kind);
}

// Runs in a fixed order: copy the old newest values, predict the text total, refuse or commit,
// then build the transitions and feeds from the copies.
std::variant<Refusal, std::vector<MA3ConsoleState::Feed>> MA3ConsoleState::receiveSequence(
    std::int64_t p, std::int64_t s, const std::vector<OSCArgument>& arguments, Time now) {
    const std::optional<MA3Sequence> partial = MA3Sequence::read(p, s, arguments);
    auto& pool = dataPoolsSequences_[p];
    // Only a sequence not yet known can hit the bound; known ones are still updated when the table
    // is full. The lookup above may just have created the pool, and an empty one is taken out
    // again so that a refusal leaves no trace.
    if (!pool.sequences.count(s) && sequenceCount_ >= maximumSequences) {
        if (pool.sequences.empty()) dataPoolsSequences_.erase(p);
        return Refusal{"More than " + std::to_string(maximumSequences) + " sequences were reported"};
    }
    // Before any change.
    std::optional<MA3ElapsedCue> lastOfSequence;
    if (const auto it = pool.sequencesElapsedCue.find(s); it != pool.sequencesElapsedCue.end()) lastOfSequence = it->second;
    // Copies, not references: the commit below overwrites these members, and the transitions need
    // the cue that was newest before this message.
    const auto newestOfPool = pool.newestElapsedCue;
    const auto newestOfPoolSequence = pool.newestElapsedCueSequenceNumber;
    const auto newestOfConnection = newestGlobalElapsedCue_;
    const auto newestOfConnectionPool = newestGlobalElapsedCueDataPoolNumber_;
    const auto newestOfConnectionSequence = newestGlobalElapsedCueSequenceNumber_;

    // What this sequence keeps in texts before and after: its state, its
    // last cue event and the transition from the one before.
    std::optional<MA3Sequence> predicted;
    const auto keptEntry = pool.sequences.find(s);
    // Must give the same state as update will: merged if one is kept, the message alone if the
    // sequence is new or was off, nothing for an off. If the two differ, keptTextBytes_ drifts
    // away from what is held.
    if (!partial->isOff()) {
        if (keptEntry != pool.sequences.end() && keptEntry->second) {
            predicted = *keptEntry->second;
            predicted->merge(*partial);
        } else {
            predicted = partial;
        }
    }
    const auto cue = partial->elapsedCue(now);
    std::optional<QString> transitionInfo;
    if (const auto bySequence = sequencePreviousTransitions_.find(p); bySequence != sequencePreviousTransitions_.end()) {
        if (const auto t = bySequence->second.find(s); t != bySequence->second.end())
            transitionInfo = t->second.previousCue.info;
    }
    // The share of keptTextBytes_ this sequence holds now. With 20 bytes of state texts, 8 in its
    // last cue and 6 in its transition, before is 34.
    const std::size_t before = (keptEntry != pool.sequences.end() ? textBytes(keptEntry->second) : 0) +
                               (lastOfSequence ? textBytes(lastOfSequence->info) : 0) + textBytes(transitionInfo);
    const bool newTransition = cue && isStartAt(lastOfSequence, cue->received);
    const auto lastInfo = lastOfSequence ? lastOfSequence->info : std::nullopt;
    // A new transition takes over the last cue's text and drops the older one. Continuing from 34,
    // a new start with a 10 byte info and unchanged state texts gives 20 + 10 + 8 = 38.
    const std::size_t after = textBytes(predicted) + textBytes(cue ? cue->info : lastInfo) +
                              (newTransition ? textBytes(lastInfo) : textBytes(transitionInfo));
    // A message that does not grow the texts passes even at the limit. Subtracting first cannot
    // wrap below zero, since before is part of the total. With 4194300 bytes kept, going from 10
    // to 20 would give 4194310, over the 4194304 allowed.
    if (after > before && keptTextBytes_ - before + after > maximumKeptTextBytes) {
        if (pool.sequences.empty()) dataPoolsSequences_.erase(p);
        return Refusal{"The texts reported take more than " + std::to_string(maximumKeptTextBytes) + " bytes"};
    }
    // Nothing after this point refuses, so the total and the tables change together.
    keptTextBytes_ = keptTextBytes_ - before + after;

    bool added = false;
    const auto [value, changed] = pool.update(*partial, added);
    if (added) ++sequenceCount_;
    // Does not depend on changed: a message that repeats the known state but carries a cue event
    // still replaces the last cue and causes an ElapsedFeed.
    if (cue) {
        pool.sequencesElapsedCue[s] = *cue;
        pool.newestElapsedCue = cue;
        pool.newestElapsedCueSequenceNumber = s;
    }
    std::vector<Feed> feeds;
    // The sequence just reported is by definition the newest of its pool and of the connection.
    const MA3Newest both{true, true};
    if (changed) {
        newestGlobalSequence_ = value;
        feeds.push_back(CueFeed{p, s, both, value});
    }
    if (cue) {
        if (newTransition)
            sequencePreviousTransitions_[p][s] = MA3CueTransition{*lastOfSequence, p, s, cue->received};
        // The three scopes are judged separately. If sequence 1 starts at 0 s and sequence 2 of
        // the same pool first starts at 5 s, the pool and the connection get a transition from
        // sequence 1, while sequence 2 has none of its own yet.
        if (newestOfPoolSequence && isStartAt(newestOfPool, cue->received))
            poolPreviousTransitions_[p] = MA3CueTransition{*newestOfPool, p, *newestOfPoolSequence, cue->received};
        if (newestOfConnectionPool && newestOfConnectionSequence && isStartAt(newestOfConnection, cue->received))
            newestGlobalPreviousTransition_ =
                MA3CueTransition{*newestOfConnection, *newestOfConnectionPool, *newestOfConnectionSequence, cue->received};
        newestGlobalElapsedCue_ = cue;
        newestGlobalElapsedCueDataPoolNumber_ = p;
        newestGlobalElapsedCueSequenceNumber_ = s;
        feeds.push_back(ElapsedFeed{p, s, both, *cue});
    }
    return feeds;
}

// Like the sequences, a master is checked against both bounds before it is stored, but it has no
// off state and no newest flags.
std::variant<Refusal, std::vector<MA3ConsoleState::Feed>> MA3ConsoleState::receiveMaster(
    std::optional<std::int64_t> pool, const MA3MasterAddress& address, const std::vector<OSCArgument>& arguments) {
    const std::optional<MA3Master> partial = MA3Master::read(pool, address, arguments);
    auto& table = pool ? dataPoolsMasters_[*pool] : otherMasters_;
    const auto it = table.find(address);
    if (it == table.end()) {
        if (masterCount_ >= maximumMasters) {
            // Removes the pool table that the lookup above may just have created.
            if (pool && table.empty()) dataPoolsMasters_.erase(*pool);
            return Refusal{"More than " + std::to_string(maximumMasters) + " masters were reported"};
        }
        if (keptTextBytes_ + textBytes(*partial) > maximumKeptTextBytes) {
            if (pool && table.empty()) dataPoolsMasters_.erase(*pool);
            return Refusal{"The texts reported take more than " + std::to_string(maximumKeptTextBytes) + " bytes"};
        }
        ++masterCount_;
        keptTextBytes_ += textBytes(*partial);
        table.emplace(address, *partial);
        return std::vector<Feed>{MasterFeed{address, *partial}};
    }
    // Merged on a copy, so a refusal below leaves the kept master as it was, and an unchanged one
    // can be answered with no feeds.
    MA3Master merged = it->second;
    merged.merge(*partial);
    if (merged == it->second) return std::vector<Feed>{};
    const auto before = textBytes(it->second);
    const auto after = textBytes(merged);
    if (after > before && keptTextBytes_ - before + after > maximumKeptTextBytes)
        return Refusal{"The texts reported take more than " + std::to_string(maximumKeptTextBytes) + " bytes"};
    keptTextBytes_ = keptTextBytes_ - before + after;
    it->second = merged;
    return std::vector<Feed>{MasterFeed{address, merged}};
}

std::vector<MA3ConsoleState::Feed> MA3ConsoleState::refresh() const {
    std::vector<Feed> feeds;
    // Live feeds are flagged newest in both scopes, which stops being true once another sequence
    // reports. A refresh therefore works the flags out again by comparing each cue with the newest
    // ones.
    const auto flagsOf = [&](const DataPoolSequences& pool, const MA3ElapsedCue& cue) {
        return MA3Newest{newestGlobalElapsedCue_ && *newestGlobalElapsedCue_ == cue,
                         pool.newestElapsedCue && *pool.newestElapsedCue == cue};
    };
    for (const auto& [p, pool] : dataPoolsSequences_) {
        for (const auto& [s, cue] : pool.sequencesElapsedCue) {
            const auto newest = flagsOf(pool, cue);
            RestoreFeed restore{p, s, newest, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
            if (const auto bySequence = sequencePreviousTransitions_.find(p); bySequence != sequencePreviousTransitions_.end()) {
                if (const auto t = bySequence->second.find(s); t != bySequence->second.end()) restore.sequenceTransition = t->second;
            }
            // The pool and connection transitions lead to the newest cue of their scope, so only a
            // sequence holding that cue carries them.
            if (newest.inPool) {
                if (const auto t = poolPreviousTransitions_.find(p); t != poolPreviousTransitions_.end())
                    restore.poolTransition = t->second;
            }
            if (newest.inConnection) restore.connectionTransition = newestGlobalPreviousTransition_;
            // For a last cue that is not a start, start stays empty, and so does the lastCue that
            // stateFor hands out.
            if (cue.isStart) restore.start = cue.received;
            feeds.push_back(std::move(restore));
        }
    }
    for (const auto& [p, pool] : dataPoolsSequences_) {
        // Sequences that are off are sent too, with an empty state, so that widgets learn of the
        // off.
        for (const auto& [s, value] : pool.sequences) {
            CueFeed cue;
            cue.dataPool = p;
            cue.sequence = s;
            cue.newest = {value == newestGlobalSequence_, value == pool.newestSequence};
            cue.state = value;
            feeds.emplace_back(std::move(cue));
        }
        for (const auto& [s, cue] : pool.sequencesElapsedCue) {
            ElapsedFeed event;
            event.dataPool = p;
            event.sequence = s;
            event.newest = flagsOf(pool, cue);
            event.cue = cue;
            feeds.emplace_back(std::move(event));
        }
    }
    // Pools come in ascending order, but the masters within a table come in no fixed order, as it
    // is a hash map.
    for (const auto& [p, masters] : dataPoolsMasters_)
        for (const auto& [address, master] : masters) feeds.push_back(MasterFeed{address, master});
    for (const auto& [address, master] : otherMasters_) feeds.push_back(MasterFeed{address, master});
    return feeds;
}

} // namespace kestrin
