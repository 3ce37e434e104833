#pragma once

#include "models/network/sacn/SACNPacketReader.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin::sacn {

using Levels = std::array<std::uint8_t, 512>;

// The sources of one universe and their merge: the highest priority wins
// each slot (a per-slot priority stream, start code 0xDD, overrides the
// packet's priority while it keeps coming), equal priorities merge highest
// level first. A source that goes quiet for the loss timeout, or says its
// stream ended, leaves the merge; preview data is not merged; a packet whose
// sequence number runs back (within 20) is a late duplicate and dropped.
// At most maximumSources are followed; more are refused while they last.
//
// Threads: none of its own; the receiver keeps it on its queue.
class SACNMerger {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t maximumSources = 4;
    static constexpr std::chrono::milliseconds lossTimeout{2500};

    enum class Outcome { merged, unchanged, ignored, outOfSequence, tooManySources };

    explicit SACNMerger(std::uint16_t universe) : universe_(universe) {}

    std::uint16_t universe() const noexcept { return universe_; }
    // A packet of any universe (others are ignored); merged when it changed
    // the sources, after which levels() holds the new merge.
    Outcome receive(const DataPacketView& packet, Clock::time_point now);
    // Drops the sources quiet for longer than the loss timeout; true when
    // any left, after which levels() holds the new merge.
    bool expire(Clock::time_point now);

    const Levels& levels() const noexcept { return merged_; }
    std::size_t sourceCount() const noexcept { return sources_.size(); }

private:
    struct Source {
        std::array<std::uint8_t, 16> cid{};
        std::uint8_t priority = 0;
        std::uint8_t lastSequence = 0;
        bool hasLevels = false;
        std::size_t slotCount = 0;
        Levels levels{};
        std::optional<Levels> slotPriorities;
        std::size_t slotPriorityCount = 0;
        Clock::time_point lastLevels{};
        Clock::time_point lastPriorities{};
        // The only source without per-slot priorities: its levels are
        // merged_, kept there alone until another source or its priorities
        // need them apart.
        bool levelsInMerge = false;
    };

    Outcome receiveOnlySource(Source& source, const DataPacketView& packet, Clock::time_point now);
    void separateLevels();
    void merge(Clock::time_point now);

    const std::uint16_t universe_;
    std::vector<Source> sources_;
    Levels merged_{};
};

} // namespace kestrin::sacn
