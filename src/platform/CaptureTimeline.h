#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace kestrin {

// Places each buffer of a sound source on the host clock by counting its
// frames from an anchor taken at the first buffer. The host clock's own
// estimate of a buffer's capture only moves the anchor when it stays more
// than `tolerance` away from the count for `persistence` of sound in a row,
// counted as far as the host clock ran while the sound came (sound handed
// over at once, a block or what a stall held up, lasts no time), and over
// reads at least half that apart (one late hand-over alone never lasts):
// - Later than the count: frames were lost, or the device's clock runs
//   slower than the host's; the anchor moves forward by the least lateness
//   of that stretch. A shorter late stretch is sound delivered late (after a
//   stall of the machine, or the front of a block whose rest was still on
//   its way) and captured in time: it moves nothing, so a stall never shifts
//   the rest of the track.
// - Earlier than the count: the count ran ahead of what can have been
//   captured by then (the device's clock runs faster than the host's, or the
//   first buffers were read later than their sound was captured); the anchor
//   moves back by the least earliness of that stretch. Those times overlap
//   sound placed before, and the recording drops what overlaps.
// Otherwise times follow the count and never move back.
class CaptureTimeline {
public:
    static constexpr std::int64_t tolerance = 20'000'000;    // nanoseconds
    static constexpr std::int64_t persistence = 100'000'000; // nanoseconds of sound

    explicit CaptureTimeline(std::uint32_t rate) : rate_(rate) {}

    // A buffer of `frames` whose first frame the host clock puts at
    // `captured` (nanoseconds), read from the source at `readAt` when it
    // says (without it, each buffer counts as read in step with the clock,
    // as its last frame was captured); the time it is placed at.
    std::int64_t place(std::int64_t frames, std::int64_t captured, std::optional<std::int64_t> readAt = std::nullopt);

private:
    std::int64_t duration(std::int64_t frames) const {
        return rate_ ? frames * 1'000'000'000 / rate_ : 0;
    }
    // A stretch late (1), early (-1) or in time (0) begins.
    void beginStretch(int side) {
        side_ = side;
        stretchSound_ = 0;
        leastDistance_ = std::numeric_limits<std::int64_t>::max();
    }

    std::uint32_t rate_;
    bool anchored_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t framesSinceAnchor_ = 0;
    int side_ = 0;
    std::int64_t stretchSound_ = 0;
    std::int64_t stretchFirstRead_ = 0;
    std::int64_t leastDistance_ = std::numeric_limits<std::int64_t>::max();
    std::optional<std::int64_t> lastRead_;
};

} // namespace kestrin
