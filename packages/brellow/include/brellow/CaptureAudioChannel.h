#pragma once

#include <optional>

namespace brellow {

// One channel of an audio connection: its meter readings in decibels and,
// read from a connection, its volume and enabled flag.
struct CaptureAudioChannel {
    float averagePowerLevel = 0;
    float peakHoldLevel = 0;
    std::optional<float> volume;
    std::optional<bool> isEnabled;
    friend bool operator==(const CaptureAudioChannel&, const CaptureAudioChannel&) = default;
};

} // namespace brellow
