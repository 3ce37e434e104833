#pragma once

#include <cstdint>
#include <limits>

namespace kestrin {

// Places each buffer of a sound source on the host clock by counting its
// frames from an anchor taken at the first buffer. The host clock's own
// estimate of a buffer's capture only moves the anchor when it stays later
// than the count by more than `tolerance` for `persistence` of sound in a
// row: then frames were lost, or the device's clock runs slower than the
// host's, and the anchor moves forward by the least lateness of that
// stretch. A shorter late stretch is sound delivered late, after a stall of
// the machine, and captured in time: it moves nothing, so a stall never
// shifts the rest of the track. Times never move back.
class CaptureTimeline {
public:
    static constexpr std::int64_t tolerance = 20'000'000;    // nanoseconds
    static constexpr std::int64_t persistence = 100'000'000; // nanoseconds of sound

    explicit CaptureTimeline(std::uint32_t rate) : rate_(rate) {}

    // A buffer of `frames` whose first frame the host clock puts at
    // `captured` (nanoseconds); the time it is placed at.
    std::int64_t place(std::int64_t frames, std::int64_t captured);

private:
    std::int64_t duration(std::int64_t frames) const {
        return rate_ ? frames * 1'000'000'000 / rate_ : 0;
    }

    std::uint32_t rate_;
    bool anchored_ = false;
    std::int64_t anchor_ = 0;
    std::int64_t framesSinceAnchor_ = 0;
    std::int64_t lateSound_ = 0;
    std::int64_t leastLateness_ = std::numeric_limits<std::int64_t>::max();
};

} // namespace kestrin
