// Any bytes as a run of audio buffers for the linear-timecode decoder: the
// first bytes choose the stream's layout, channel, gate and freewheel count,
// the rest are split into buffers. Nothing may throw, crash or read outside a
// buffer; every frame delivered is a valid time; the backlogs stay bounded.
#include "tamsel/ManualFreewheelScheduler.h"
#include "tamsel/Tamsel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

struct Rate {
    std::uint8_t count = 0;
    bool drop = false;
    Rate() = default;
    Rate(std::uint8_t framesPerSecond, bool dropFrame) : count(framesPerSecond), drop(dropFrame) {}
    std::uint8_t rateCode() const { return count; }
    double framesPerSecond() const { return count == 0 ? 1.0 : count; }
    bool isInvalid() const { return count != 24 && count != 25 && count != 30; }
};

class Checker final : public tamsel::TamselDelegate<Rate> {
public:
    void receiveTimecode(const tamsel::LinearTimecodeFrame& frame, const Rate&) override {
        // Frames read from bits pass the bounds; made ones carry into the seconds at the rate.
        if (frame.minutes >= 60 || frame.seconds >= 60 || frame.frame > 60) {
            std::abort();
        }
    }
    void receiveDecodeError(const tamsel::TamselError& error) override {
        if (tamsel::localizedDescription(error).empty()) {
            std::abort();
        }
    }
};

std::uint32_t takeByte(std::span<const std::uint8_t>& data) {
    if (data.empty()) {
        return 0;
    }
    const std::uint32_t value = data.front();
    data = data.subspan(1);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::span<const std::uint8_t> data(bytes, size);
    tamsel::AudioStreamDescription description;
    description.sampleRate = 8000.0 * (1 + takeByte(data) % 12);
    description.formatID = takeByte(data) == 0xFF ? 0x61616320 : tamsel::AudioStreamDescription::linearPCM;
    description.formatFlags = takeByte(data) & 0x3F;
    description.channelsPerFrame = takeByte(data) % 9;
    description.bytesPerFrame = takeByte(data) % 40;
    description.bitsPerChannel = takeByte(data) % 72;
    const int channel = static_cast<int>(takeByte(data) % 10) - 1;
    const float gate = -static_cast<float>(takeByte(data));
    const std::uint64_t freewheel = takeByte(data) % 8;
    const std::size_t bufferSize = 1 + takeByte(data) * 16;
    const bool planar = (description.formatFlags & tamsel::AudioStreamDescription::isNonInterleaved) != 0;

    // Time moves on by hand between buffers, so the freewheeler's ticks run here too.
    auto clock = std::make_shared<tamsel::ManualFreewheelScheduler>();
    auto checker = std::make_shared<Checker>();
    {
        tamsel::Tamsel<Rate> decoder(clock);
        decoder.setDelegate(checker);
        decoder.setAudioChannel(channel);
        decoder.setGateValueInDecibels(gate);
        decoder.setNumberFramesToFreewheel(freewheel);
        while (!data.empty()) {
            const std::size_t take = std::min(bufferSize, data.size());
            const auto chunk = data.first(take);
            data = data.subspan(take);
            tamsel::AudioSampleBuffer buffer;
            buffer.format = description;
            // Planar streams get one plane per channel, cut from the chunk; some short.
            const std::size_t planes = planar ? std::max<std::uint32_t>(1, description.channelsPerFrame) : 1;
            const std::size_t planeSize = chunk.size() / planes;
            for (std::size_t p = 0; p < planes; ++p) {
                buffer.buffers.emplace_back(reinterpret_cast<const std::byte*>(chunk.data()) + p * planeSize,
                                            p + 1 == planes ? chunk.size() - p * planeSize : planeSize);
            }
            decoder.processSampleBuffer(buffer);
            if (decoder.rawValuesBuffer().size() > 2001 + take || decoder.bitsBuffer().size() > 4001 + take) {
                std::abort();
            }
            clock->advance(std::chrono::milliseconds(1 + take % 50));
        }
        decoder.reset();
        if (!decoder.bitsBuffer().empty() || !decoder.rawValuesBuffer().empty()) {
            std::abort();
        }
    }
    return 0;
}
