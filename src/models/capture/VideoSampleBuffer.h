#pragma once

#include "models/capture/CaptureFormat.h"
#include "models/capture/PixelBuffer.h"

#include <memory>

namespace kestrin {

// One delivered picture with its times, shared read-only between the intake,
// the preview and the writer once made.
struct VideoSampleBuffer {
    PixelBufferRef pixelBuffer;
    MediaTime presentationTimeStamp; // in the source's capture clock
    MediaTime duration;
};
using VideoSampleBufferRef = std::shared_ptr<const VideoSampleBuffer>;

} // namespace kestrin
