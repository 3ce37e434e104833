#pragma once

// Pictures for the writer benchmarks: the first frames of a lavfi graph,
// read once through the synthetic camera (unpaced) and kept.

#include "models/capture/PixelBuffer.h"
#include "platform/SyntheticCamera.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::bench {

// Up to count pictures, each made by take from one of the graph's frames
// (a null picture skips the frame); fewer when the graph gives no more
// within ten seconds.
inline std::vector<PixelBufferRef> graphPictures(const std::string& graph, std::size_t count,
                                                 const std::function<PixelBufferRef(const SyntheticCameraFrame&)>& take) {
    std::vector<PixelBufferRef> pictures;
    SyntheticCamera camera(graph, false);
    std::mutex mutex;
    camera.start([&](const SyntheticCameraFrame& frame) {
        std::lock_guard lock(mutex);
        if (pictures.size() >= count) return;
        if (auto picture = take(frame)) pictures.push_back(std::move(picture));
    });
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (pictures.size() >= count) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    camera.stop();
    return pictures;
}

} // namespace kestrin::bench
