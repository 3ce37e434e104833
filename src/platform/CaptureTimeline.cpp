#include "platform/CaptureTimeline.h"

#include <algorithm>

namespace kestrin {

std::int64_t CaptureTimeline::place(std::int64_t frames, std::int64_t captured, std::optional<std::int64_t> readAt) {
    if (!anchored_) {
        anchored_ = true;
        anchor_ = captured;
        framesSinceAnchor_ = 0;
    }
    // Sound counts towards a lasting distance only as far as the host clock
    // ran while it came.
    std::int64_t lasted = duration(frames);
    if (readAt && lastRead_) lasted = std::clamp<std::int64_t>(*readAt - *lastRead_, 0, lasted);
    if (readAt) lastRead_ = readAt;
    const std::int64_t read = readAt.value_or(captured + duration(frames));

    std::int64_t start = anchor_ + duration(framesSinceAnchor_);
    const std::int64_t lateness = captured - start;
    const int side = lateness > tolerance ? 1 : lateness < -tolerance ? -1 : 0;
    if (side != side_) {
        beginStretch(side);
        stretchFirstRead_ = read;
    }
    if (side != 0) {
        leastDistance_ = std::min(leastDistance_, side * lateness);
        stretchSound_ += lasted;
        // One hand-over alone never lasts, however long: only the next one
        // shows whether the sound caught up.
        if (stretchSound_ >= persistence && read - stretchFirstRead_ >= persistence / 2) {
            anchor_ += side * leastDistance_;
            start += side * leastDistance_;
            beginStretch(0);
        }
    }
    framesSinceAnchor_ += frames;
    return start;
}

} // namespace kestrin
