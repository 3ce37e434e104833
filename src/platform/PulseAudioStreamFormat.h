#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrin {

// PulseAudio's sample formats, with libpulse's own numbers (pa_sample_format_t),
// so a stream format read from the sound server converts by value.
enum class PulseSampleFormat : int {
    u8 = 0,
    alaw = 1,
    ulaw = 2,
    s16le = 3,
    s16be = 4,
    float32le = 5,
    float32be = 6,
    s32le = 7,
    s32be = 8,
    s24le = 9,
    s24be = 10,
    s24_32le = 11,
    s24_32be = 12,
};

// A record or source stream's sample format, rate and channel count.
struct PulseStreamFormat {
    PulseSampleFormat format = PulseSampleFormat::s16le;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
};

// libpulse's name of the format ("s24-32le"); "invalid" for an unknown value.
std::string_view pulseSampleFormatName(PulseSampleFormat format);

// The formats a record stream can take from a source of this format. The
// server converts to any format, but a higher rate or a deeper sample only
// interpolates, so they are not offered: the source's own format first, then
// the standard rates below its rate in its sample format, then those rates
// again in each narrower integer format (24 and 16 bits). A source slower than
// every standard rate offers its own rate alone. None for a source without a
// rate.
std::vector<PulseStreamFormat> pulseDeliverableFormats(const PulseStreamFormat& source);

} // namespace kestrin
