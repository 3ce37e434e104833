#include "platform/CaptureTimeline.h"

#include <algorithm>

namespace kestrin {

std::int64_t CaptureTimeline::place(std::int64_t frames, std::int64_t captured) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = captured;
        framesSinceAnchor_ = 0;
    }
    std::int64_t start = anchor_ + duration(framesSinceAnchor_);
    const std::int64_t lateness = captured - start;
    if (lateness > tolerance) {
        leastLateness_ = std::min(leastLateness_, lateness);
        lateSound_ += duration(frames);
        if (lateSound_ >= persistence) {
            anchor_ += leastLateness_;
            start += leastLateness_;
            lateSound_ = 0;
            leastLateness_ = std::numeric_limits<std::int64_t>::max();
        }
    } else {
        lateSound_ = 0;
        leastLateness_ = std::numeric_limits<std::int64_t>::max();
    }
    framesSinceAnchor_ += frames;
    return start;
}

} // namespace kestrin
