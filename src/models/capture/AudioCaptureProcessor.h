#pragma once

#include "models/capture/AudioSampleBuffer.h"

#include <memory>
#include <vector>

namespace kestrin {

// A consumer of capture audio besides the recording's intake: a reader of
// timecode carried in the audio. Every source hands it the same buffers the
// intake gets, after the intake is done with them: a capture card through the
// card model's timecode devices, NDI and sound-server inputs through the
// reader's own receiver or capture session. Called on the reader's queue, in
// the order the audio arrived.
class AudioCaptureProcessor {
public:
    virtual ~AudioCaptureProcessor() = default;
    virtual void receiveAudio(const AudioSampleBufferRef& buffer) = 0;
};
using AudioCaptureProcessors = std::vector<std::shared_ptr<AudioCaptureProcessor>>;

} // namespace kestrin
