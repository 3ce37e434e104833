#pragma once

// What the recording benchmarks share: the sizes and rates they record, and
// the writer's own encoder options said to ffmpeg, so that a reference
// encodes as the program does.

#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingWriterStart.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::bench {

struct RecordingScenario {
    const char* name;
    int width;
    int height;
    int rate;
};

inline constexpr RecordingScenario recordingScenarios[] = {
    {"1080p30", 1920, 1080, 30}, {"1080p60", 1920, 1080, 60}, {"2160p30", 3840, 2160, 30}};

// For ProRes, proResEncoder names which of FFmpeg's ProRes encoders to use
// (the writer's is prores_aw), at the writer's profile and threads; for
// H.264, the bit rate the engine gives the writer at the default quality and
// the writer's x264 options.
inline std::vector<std::string> writerEncoderArguments(const RecordingScenario& scenario, RecordingVideoCodec codec,
                                                       const char* proResEncoder = "prores_aw") {
    const int key = scenario.rate;
    const std::int64_t pixels = std::int64_t(scenario.width) * scenario.height;
    if (codec != RecordingVideoCodec::h264) {
        return {"-c:v", proResEncoder, "-profile:v", std::string(proResEncoder) == "prores_aw" ? "2" : "standard",
                "-vendor", "apl0", "-threads", std::to_string(proResFrameThreads(key, pixels)), "-pix_fmt",
                "yuv422p10le"};
    }
    const auto bitRate = RecordingWriterStart::averageBitRate(
        RecordingVideoCodec::h264, VideoDimensions{scenario.width, scenario.height}, Recording{}.quality, scenario.rate);
    return {"-c:v", "libx264", "-preset", h264Preset(scenario.width, scenario.height, scenario.rate), "-profile:v",
            "high", "-b:v", std::to_string(bitRate.value_or(0)), "-g", std::to_string(key), "-bf", "0",
            "-rc-lookahead", std::to_string(h264LookAheadFrames(key)), "-x264-params", "sync-lookahead=0", "-threads",
            std::to_string(h264FrameThreads(key, pixels)), "-pix_fmt", "nv12"};
}

} // namespace kestrin::bench
