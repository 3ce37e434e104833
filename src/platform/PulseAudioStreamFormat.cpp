#include "platform/PulseAudioStreamFormat.h"

namespace kestrin {

std::string_view pulseSampleFormatName(PulseSampleFormat format) {
    switch (format) {
    case PulseSampleFormat::u8: return "u8";
    case PulseSampleFormat::alaw: return "aLaw";
    case PulseSampleFormat::ulaw: return "uLaw";
    case PulseSampleFormat::s16le: return "s16le";
    case PulseSampleFormat::s16be: return "s16be";
    case PulseSampleFormat::float32le: return "float32le";
    case PulseSampleFormat::float32be: return "float32be";
    case PulseSampleFormat::s32le: return "s32le";
    case PulseSampleFormat::s32be: return "s32be";
    case PulseSampleFormat::s24le: return "s24le";
    case PulseSampleFormat::s24be: return "s24be";
    case PulseSampleFormat::s24_32le: return "s24-32le";
    case PulseSampleFormat::s24_32be: return "s24-32be";
    }
    return "invalid";
}

namespace {

// Bits per sample of a linear format; 0 for the companded ones.
int linearBits(PulseSampleFormat format) {
    switch (format) {
    case PulseSampleFormat::u8: return 8;
    case PulseSampleFormat::s16le:
    case PulseSampleFormat::s16be: return 16;
    case PulseSampleFormat::s24le:
    case PulseSampleFormat::s24be:
    case PulseSampleFormat::s24_32le:
    case PulseSampleFormat::s24_32be: return 24;
    case PulseSampleFormat::s32le:
    case PulseSampleFormat::s32be:
    case PulseSampleFormat::float32le:
    case PulseSampleFormat::float32be: return 32;
    case PulseSampleFormat::alaw:
    case PulseSampleFormat::ulaw: return 0;
    }
    return 0;
}

} // namespace

std::vector<PulseStreamFormat> pulseDeliverableFormats(const PulseStreamFormat& source) {
    std::vector<PulseStreamFormat> formats;
    if (source.rate == 0) return formats;
    static constexpr std::uint32_t standardRates[] = {16000, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
    std::vector<std::uint32_t> rates{source.rate};
    for (const std::uint32_t rate : standardRates) {
        if (rate < source.rate) rates.push_back(rate);
    }
    std::vector<PulseSampleFormat> sampleFormats{source.format};
    const int bits = linearBits(source.format);
    if (bits > 24) sampleFormats.push_back(PulseSampleFormat::s24le);
    if (bits > 16) sampleFormats.push_back(PulseSampleFormat::s16le);
    for (const PulseSampleFormat format : sampleFormats) {
        for (const std::uint32_t rate : rates) formats.push_back({format, rate, source.channels});
    }
    return formats;
}

} // namespace kestrin
