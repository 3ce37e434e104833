// Any bytes as a stream of MIDI messages of two or ten bytes into the
// timecode tracker and the full-frame reader: reports come only from a piece
// 3, a piece 7, a full frame or the stop timer, and each is consistent.
#include "models/network/midi/MIDIMessages.h"
#include "models/network/midi/MIDITimecodeTracker.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrin;
    static const auto queue = SerialQueue::make("fuzz.MIDITimecodeTracker");
    std::chrono::steady_clock::time_point now{};
    std::size_t reports = 0;
    auto tracker = MIDITimecodeTracker::make(
        queue,
        [&](const std::optional<MIDITimecode>& t) {
            ++reports;
            if (!t) return;
            if (t->h > 31) std::abort();
            if (t->fractions != t->f / framesPerSecond(t->frameRate)) std::abort();
        },
        [&] { return now; });
    queue->sync([&] {
        std::size_t at = 0;
        std::size_t causes = 0;
        while (at < size) {
            const std::size_t length = std::min<std::size_t>(size - at, (data[at] & 1) ? 2 : 10);
            const std::span<const std::uint8_t> message(data + at, length);
            if (const auto piece = midi::readQuarterFrame(message)) {
                const int number = *piece >> 4;
                if (number == 3 || number == 7) ++causes;
                tracker->receiveQuarterFrame(*piece);
            }
            if (const auto full = midi::readFullFrame(message)) {
                ++causes;
                tracker->receiveFullFrame(*full);
            }
            if ((data[at] & 0x0F) == 0x0F) {
                now += std::chrono::milliseconds(150);
                ++causes;
                tracker->quarterFrameTimerFired();
            }
            if (reports > causes) std::abort();
            at += length;
        }
    });
    return 0;
}
