#include "models/network/sacn/SACNMerger.h"

#include "models/network/services/SACNPackets.h"

#include <algorithm>

namespace kestrin::sacn {

SACNMerger::Outcome SACNMerger::receive(const DataPacketView& packet, Clock::time_point now) {
    if (packet.universe != universe_ || packet.preview()) return Outcome::ignored;
    if (packet.startCode != levelsStartCode && packet.startCode != prioritiesStartCode) return Outcome::ignored;
    auto found = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.cid == packet.cid; });
    if (found != sources_.end()) {
        // A step back of less than 20 is an old datagram overtaken on the way.
        const auto step = static_cast<std::int8_t>(packet.sequence - found->lastSequence);
        if (step <= 0 && step > -20) return Outcome::outOfSequence;
        found->lastSequence = packet.sequence;
        if (packet.streamTerminated()) {
            separateLevels();
            sources_.erase(found);
            merge(now);
            return Outcome::merged;
        }
        if (packet.startCode == levelsStartCode && sources_.size() == 1 && found->hasLevels && !found->slotPriorities)
            return receiveOnlySource(*found, packet, now);
    } else {
        if (packet.streamTerminated()) return Outcome::ignored;
        if (sources_.size() >= maximumSources) return Outcome::tooManySources;
        Source source;
        source.cid = packet.cid;
        source.lastSequence = packet.sequence;
        source.lastLevels = now;
        sources_.push_back(source);
        found = sources_.end() - 1;
    }
    separateLevels();
    Source& source = *found;
    const Levels before = merged_;
    if (packet.startCode == prioritiesStartCode) {
        Levels priorities{};
        std::copy_n(packet.slots.begin(), packet.slots.size(), priorities.begin());
        source.slotPriorities = priorities;
        source.slotPriorityCount = packet.slots.size();
        source.lastPriorities = now;
    } else {
        source.priority = packet.priority;
        source.levels.fill(0);
        std::copy_n(packet.slots.begin(), packet.slots.size(), source.levels.begin());
        source.slotCount = packet.slots.size();
        source.hasLevels = true;
        source.lastLevels = now;
    }
    merge(now);
    return merged_ == before ? Outcome::unchanged : Outcome::merged;
}

// The usual case, at every packet: the merge is the source's levels, so it
// is compared and written in place, with no copy beside it.
SACNMerger::Outcome SACNMerger::receiveOnlySource(Source& source, const DataPacketView& packet,
                                                  Clock::time_point now) {
    const std::size_t count = packet.slots.size();
    const std::size_t previous = source.slotCount;
    const auto zero = [](std::uint8_t level) { return level == 0; };
    // Beyond the slots it sent, the merge holds zeros.
    bool same = std::equal(packet.slots.begin(), packet.slots.end(), merged_.begin());
    if (same && count < previous) same = std::all_of(merged_.begin() + count, merged_.begin() + previous, zero);
    source.priority = packet.priority;
    source.slotCount = count;
    source.lastLevels = now;
    source.levelsInMerge = true;
    if (same) return Outcome::unchanged;
    std::copy_n(packet.slots.begin(), count, merged_.begin());
    if (count < previous) std::fill(merged_.begin() + count, merged_.begin() + previous, std::uint8_t(0));
    return Outcome::merged;
}

void SACNMerger::separateLevels() {
    for (auto& source : sources_) {
        if (!source.levelsInMerge) continue;
        source.levels = merged_;
        source.levelsInMerge = false;
    }
}

bool SACNMerger::expire(Clock::time_point now) {
    const auto before = sources_.size();
    std::erase_if(sources_, [&](const Source& s) { return now - s.lastLevels > lossTimeout; });
    bool changed = sources_.size() != before;
    for (auto& source : sources_) {
        if (source.slotPriorities && now - source.lastPriorities > lossTimeout) {
            source.slotPriorities.reset();
            changed = true;
        }
    }
    if (changed) {
        separateLevels();
        merge(now);
    }
    return changed;
}

void SACNMerger::merge(Clock::time_point) {
    // One source without per-slot priorities, the usual case: its levels as they are.
    if (sources_.size() == 1 && !sources_.front().slotPriorities) {
        const auto& only = sources_.front();
        merged_.fill(0);
        if (only.hasLevels) std::copy_n(only.levels.begin(), only.slotCount, merged_.begin());
        return;
    }
    for (std::size_t slot = 0; slot < merged_.size(); ++slot) {
        int best = -1;
        std::uint8_t level = 0;
        for (const auto& source : sources_) {
            if (!source.hasLevels || slot >= source.slotCount) continue;
            int priority = source.priority;
            if (source.slotPriorities) {
                // Per-slot priority 0 means the source does not drive that slot.
                priority = slot < source.slotPriorityCount ? (*source.slotPriorities)[slot] : 0;
                if (priority == 0) continue;
            }
            const std::uint8_t value = source.levels[slot];
            if (priority > best || (priority == best && value > level)) {
                best = priority;
                level = value;
            }
        }
        merged_[slot] = level;
    }
}

} // namespace kestrin::sacn
