#include "models/capture/SyntheticCameraCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kestrin {
namespace {

// A 6x4 nv12 frame whose rows are wider than their pixels, as a device's are.
struct Nv12Frame {
    std::vector<std::uint8_t> luma = std::vector<std::uint8_t>(10 * 4);
    std::vector<std::uint8_t> chroma = std::vector<std::uint8_t>(10 * 2);
    SyntheticCameraFrame frame;
    Nv12Frame() {
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = std::uint8_t(i);
        for (std::size_t i = 0; i < chroma.size(); ++i)
            chroma[i] = std::uint8_t(200 + i);
        frame.width = 6;
        frame.height = 4;
        frame.format = SyntheticPixelFormat::nv12;
        frame.planeCount = 2;
        frame.planes[0] = {luma.data(), 10, 6, 4};
        frame.planes[1] = {chroma.data(), 10, 6, 2};
        frame.hostTimeNanoseconds = 5000000123;
        frame.durationNanoseconds = 33366667;
    }
};

std::shared_ptr<PixelBufferPool> pool(std::int32_t w, std::int32_t h, PixelFormat format) {
    return std::get<std::shared_ptr<PixelBufferPool>>(PixelBufferPool::make(w, h, format, 1));
}

TEST(SyntheticCameraCaptureTest, CopyKeepsEveryPixelAndTheHostTime) {
    Nv12Frame source;
    auto buffers = pool(6, 4, PixelFormat::nv12);
    const auto sample = SyntheticCameraCapture::copy(source.frame, *buffers);
    ASSERT_TRUE(sample.has_value());
    const PixelBuffer& picture = *(*sample)->pixelBuffer;
    for (int p = 0; p < 2; ++p) {
        const auto& from = source.frame.planes[p];
        const auto& to = picture.plane(p);
        for (std::int64_t row = 0; row < from.rows; ++row)
            for (std::int64_t x = 0; x < from.rowBytes; ++x)
                ASSERT_EQ(to.data[row * to.stride + x], from.data[row * from.stride + x]) << p << " " << row << " " << x;
    }
    EXPECT_EQ((*sample)->presentationTimeStamp, (MediaTime{5000000123, 1000000000}));
    EXPECT_EQ((*sample)->duration, (MediaTime{33366667, 1000000000}));
}

TEST(SyntheticCameraCaptureTest, AFrameThatDoesNotMatchThePoolOrFindsItFullIsNotCopied) {
    Nv12Frame source;
    EXPECT_FALSE(SyntheticCameraCapture::copy(source.frame, *pool(8, 4, PixelFormat::nv12)).has_value());
    EXPECT_FALSE(SyntheticCameraCapture::copy(source.frame, *pool(6, 4, PixelFormat::i420)).has_value());

    auto buffers = pool(6, 4, PixelFormat::nv12);
    std::vector<VideoSampleBufferRef> held;
    for (int i = 0; i < SyntheticCameraCapture::bufferLimit; ++i) {
        auto sample = SyntheticCameraCapture::copy(source.frame, *buffers);
        ASSERT_TRUE(sample.has_value()) << i;
        held.push_back(*sample);
    }
    EXPECT_FALSE(SyntheticCameraCapture::copy(source.frame, *buffers).has_value());
    held.pop_back();
    EXPECT_TRUE(SyntheticCameraCapture::copy(source.frame, *buffers).has_value());
}

TEST(SyntheticCameraCaptureTest, FramesOfTheGraphArriveAsPooledBuffersWithRisingTimes) {
    SyntheticCameraCapture capture("testsrc2=size=1920x1080:rate=30000/1001");
    std::mutex lock;
    std::condition_variable enough;
    std::vector<VideoSampleBufferRef> samples;
    ASSERT_FALSE(capture
                     .start([&](VideoSampleBufferRef sample) {
                         std::lock_guard guard(lock);
                         // Only the first few are kept, so the pool is never exhausted.
                         if (samples.size() < 4)
                             samples.push_back(std::move(sample));
                         enough.notify_all();
                     })
                     .has_value());
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(enough.wait_for(guard, std::chrono::seconds(10), [&] { return samples.size() >= 4; }));
    }
    capture.stop();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& picture = *samples[i]->pixelBuffer;
        EXPECT_EQ(picture.width(), 1920);
        EXPECT_EQ(picture.height(), 1080);
        EXPECT_EQ(picture.format(), PixelFormat::i420);
        if (i > 0) {
            const auto step = samples[i]->presentationTimeStamp.value - samples[i - 1]->presentationTimeStamp.value;
            EXPECT_NEAR(step, 33366667, 1);
        }
    }
    EXPECT_EQ(capture.droppedFrameCount(), 0);
}

} // namespace
} // namespace kestrin
