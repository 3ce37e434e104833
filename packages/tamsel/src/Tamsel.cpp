/*
 * Holds helpers for clearing bits after a failed frame, for telling whether two frames are
 * consecutive, and for spotting audio that never changes.
 */
#include "tamsel/Tamsel.h"

#include <algorithm>

namespace tamsel {

std::string localizedDescription(const TamselError& error) {
    return std::visit([](const auto& value) { return value.localizedDescription(); }, error);
}

namespace detail {

// Decides by kind how many leading bits go. A freewheeler error concerns timing, not the bits, so
// it removes none.
void trimAfterError(std::vector<BiphaseAudioDecoder::Bit>& bits, const SMPTEError& error, std::size_t frameEndIndex) {
    switch (error.kind) {
    case SMPTEError::Case::unexpectedNumberOfBitsInFrame:
        dropLeading(bits, error.bitCount);
        return;
    case SMPTEError::Case::freewheeler:
        return;
    case SMPTEError::Case::valueOutOfBounds:
    case SMPTEError::Case::unableToTranslateBitsIntoFrame:
    case SMPTEError::Case::unexpectedBitValuesInSyncWord:
        // Up to the end of the bad frame, so that it is not read again; at least 80 bits.
        if (bits.size() > 80) {
            dropLeading(bits, static_cast<std::int64_t>(std::max<std::size_t>(80, frameEndIndex)));
        } else {
            bits.clear();
        }
        return;
    }
}

// True for a repeat of the previous label or the one right after it. The frame rate is not known
// here, so any frame from 23 up may end a second.
bool follows(const LinearTimecodeFrame& previous, const LinearTimecodeFrame& frame) {
    const auto same = [](const LinearTimecodeFrame& a, const LinearTimecodeFrame& b) {
        return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds;
    };
    if (same(previous, frame)) return frame.frame == previous.frame || frame.frame == previous.frame + 1;
    // The smallest count of frames a second has is 24.
    if (previous.frame < 23) return false;
    // Drop-frame goes from 00:00:59:29 to 00:01:00:02, but minute 10 starts at frame 0.
    const bool skipped = frame.dropFrame && frame.minutes % 10 != 0 && frame.seconds == 0;
    if (frame.frame != (skipped ? 2 : 0)) return false;
    int s = previous.seconds + 1, m = previous.minutes, h = previous.hours;
    if (s == 60) {
        s = 0;
        ++m;
    }
    if (m == 60) {
        m = 0;
        ++h;
    }
    if (h == 24) h = 0;
    return frame.seconds == s && frame.minutes == m && frame.hours == h;
}

// An empty vector counts as constant; front() is not reached then, as the predicate never runs.
bool isConstant(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [&](float sample) { return sample == samples.front(); });
}

} // namespace detail

} // namespace tamsel
