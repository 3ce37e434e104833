#pragma once

namespace kestrin {

// Cases in declaration order.
enum class RecordingQuality { ultraLow, low, medium, high, ultraHigh };
enum class RecordingVideoCodec { h264, hevc, proRes422, proRes422LT, proRes422Proxy };
enum class RecordingAudioCodec { aac, linearPCM };

// The show's recording settings, as far as the storage monitor reads them;
// the settings document holds the full record.
struct Recording {
    RecordingQuality quality = RecordingQuality::high;
    RecordingVideoCodec videoCodec = RecordingVideoCodec::h264;
    RecordingAudioCodec audioCodec = RecordingAudioCodec::aac;
    // Stop a running recording when storage runs low.
    bool stopWhenLowStorage = true;
};

} // namespace kestrin
