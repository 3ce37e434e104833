#pragma once

#include "models/capture/CaptureFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// A view of one buffer of samples: all channels interleaved, or one channel.
struct AudioBuffer {
    std::uint32_t numberChannels = 0;
    const std::byte* data = nullptr;
    std::uint32_t dataByteSize = 0;
};
using AudioBufferList = std::vector<AudioBuffer>;

struct AudioSampleTiming {
    MediaTime duration;
    MediaTime presentationTimeStamp;
    MediaTime decodeTimeStamp;
    friend bool operator==(const AudioSampleTiming&, const AudioSampleTiming&) = default;
};

// The SMPTE timecode a source stamps on its audio (capture cards do).
struct SampleTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    friend bool operator==(const SampleTimecode&, const SampleTimecode&) = default;
};

// One delivered run of audio samples with its format, shared read-only
// between the intake, the meters and the writer once made.
struct AudioSampleBuffer {
    std::optional<AudioStreamBasicDescription> format; // none: no format description
    std::int64_t sampleCount = 0;
    std::vector<std::vector<std::byte>> buffers;      // one per plane (one when interleaved)
    std::vector<std::uint32_t> channelsPerBuffer;      // parallel to buffers
    std::vector<AudioSampleTiming> timing;
    std::vector<std::size_t> sampleSizes;
    // A source's failure to hand over its samples; 0 when they are readable.
    std::int32_t bufferListStatus = 0;
    // The format description's name ("48000.0 Hz, 32-bit, stereo"), and its
    // channel layout tag where it has one; sources that describe neither leave them empty.
    std::string formatName;
    std::optional<std::uint32_t> channelLayoutTag;
    // The source's timecode of the first sample, when it gives one.
    std::optional<SampleTimecode> timecode;

    // Views of the buffers; a buffer with no bytes has no data.
    AudioBufferList bufferList() const;
};
using AudioSampleBufferRef = std::shared_ptr<const AudioSampleBuffer>;

} // namespace kestrin
