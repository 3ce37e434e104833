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

} // namespace kestrin
