/*
 * Translates between PulseAudio sample formats and Core Audio style stream descriptions. The
 * forward direction is a table of flags and sizes; the reverse runs candidates through that same
 * table and compares the results, so the two cannot drift apart.
 */
#include "brellow/PulseDescriptions.h"

namespace brellow {

std::optional<AudioStreamDescription> describePulseFormat(const kestrin::PulseStreamFormat& format) {
    using F = kestrin::PulseSampleFormat;
    using D = AudioStreamDescription;
    std::uint32_t flags = 0;
    std::uint32_t bits = 0;
    std::uint32_t bytes = 0;
    // Only A-law and mu-law replace this ID. They carry no flags, since the flags used here
    // describe linear PCM.
    std::uint32_t id = D::linearPCM;
    switch (format.format) {
    case F::u8: flags = D::isPacked; bits = 8; bytes = 1; break;
    case F::alaw: id = 0x616C6177; bits = 8; bytes = 1; break; // 'alaw'
    case F::ulaw: id = 0x756C6177; bits = 8; bytes = 1; break; // 'ulaw'
    case F::s16le: flags = D::isSignedInteger | D::isPacked; bits = 16; bytes = 2; break;
    case F::s16be: flags = D::isSignedInteger | D::isPacked | D::isBigEndian; bits = 16; bytes = 2; break;
    case F::float32le: flags = D::isFloat | D::isPacked; bits = 32; bytes = 4; break;
    case F::float32be: flags = D::isFloat | D::isPacked | D::isBigEndian; bits = 32; bytes = 4; break;
    case F::s32le: flags = D::isSignedInteger | D::isPacked; bits = 32; bytes = 4; break;
    case F::s32be: flags = D::isSignedInteger | D::isPacked | D::isBigEndian; bits = 32; bytes = 4; break;
    case F::s24le: flags = D::isSignedInteger | D::isPacked; bits = 24; bytes = 3; break;
    case F::s24be: flags = D::isSignedInteger | D::isPacked | D::isBigEndian; bits = 24; bytes = 3; break;
    // 24 bits in the low bytes of 32: neither packed nor aligned high.
    case F::s24_32le: flags = D::isSignedInteger; bits = 24; bytes = 4; break;
    case F::s24_32be: flags = D::isSignedInteger | D::isBigEndian; bits = 24; bytes = 4; break;
    default: return std::nullopt;
    }
    // Zero channels or a zero rate would describe a stream without usable frames, so they are
    // refused even for a known sample format.
    if (format.channels == 0 || format.rate == 0)
        return std::nullopt;
    D description;
    description.sampleRate = format.rate;
    description.formatID = id;
    description.formatFlags = flags;
    // Channels are interleaved, one sample each per frame: stereo s16le takes 4 bytes and stereo
    // s24_32le takes 8, although the latter reports 24 bits. Uncompressed audio has one frame per
    // packet, so both sizes are equal.
    description.bytesPerFrame = bytes * format.channels;
    description.bytesPerPacket = description.bytesPerFrame;
    description.framesPerPacket = 1;
    description.channelsPerFrame = format.channels;
    description.bitsPerChannel = bits;
    return description;
}

std::optional<kestrin::PulseStreamFormat> pulseFormatFor(const CaptureAudioFormat& format) {
    using F = kestrin::PulseSampleFormat;
    // libpulse's limits: at most 32 channels, rates up to 384 kHz.
    if (format.channels < 1 || format.channels > 32 || format.sampleRate < 1 || format.sampleRate > 384000)
        return std::nullopt;
    // A-law and mu-law are left out because CaptureAudioFormat::from accepts linear PCM only, so
    // they could never match. The candidates all differ in flags or bit depth; s24le and s24_32le
    // differ only in isPacked, as CaptureAudioFormat::from does not carry over the byte size.
    for (const F candidate : {F::u8, F::s16le, F::s16be, F::float32le, F::float32be, F::s32le, F::s32be, F::s24le,
                              F::s24be, F::s24_32le, F::s24_32be}) {
        const kestrin::PulseStreamFormat stream{candidate, static_cast<std::uint32_t>(format.sampleRate),
                                                static_cast<std::uint8_t>(format.channels)};
        const auto description = describePulseFormat(stream);
        if (description && CaptureAudioFormat::from(*description) == format)
            return stream;
    }
    // Reached when no candidate has this mix of flags and depth, such as 20-bit samples.
    return std::nullopt;
}

} // namespace brellow
