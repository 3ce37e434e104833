#include "models/capture/SyntheticCameraCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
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

// A frame with a picture of its own is handed on in place: the sample reads
// the frame's planes and keeps them alive, up to the limit of pictures held
// at once; a frame valid only in its handler is never shared.
TEST(SyntheticCameraCaptureTest, ASharedPictureIsHandedOnInPlaceUpToTheLimit) {
    Nv12Frame source;
    const auto held = std::make_shared<std::atomic<int>>(0);
    EXPECT_FALSE(SyntheticCameraCapture::share(source.frame, held).has_value());

    auto storage = std::make_shared<int>(0);
    std::weak_ptr<int> alive = storage;
    source.frame.storage = std::move(storage);
    std::vector<VideoSampleBufferRef> samples;
    for (int i = 0; i < SyntheticCameraCapture::bufferLimit; ++i) {
        auto sample = SyntheticCameraCapture::share(source.frame, held);
        ASSERT_TRUE(sample.has_value()) << i;
        samples.push_back(*sample);
    }
    EXPECT_FALSE(SyntheticCameraCapture::share(source.frame, held).has_value());
    EXPECT_EQ(held->load(), SyntheticCameraCapture::bufferLimit);

    const PixelBuffer& picture = *samples.front()->pixelBuffer;
    EXPECT_EQ(picture.format(), PixelFormat::nv12);
    EXPECT_EQ(picture.plane(0).data, source.luma.data());
    EXPECT_EQ(picture.plane(1).data, source.chroma.data());
    EXPECT_EQ(picture.plane(1).stride, 10);
    EXPECT_EQ(samples.front()->presentationTimeStamp, (MediaTime{5000000123, 1000000000}));
    // Drawn on downstream only when the graph says the memory is the frame's alone.
    EXPECT_FALSE(picture.drawableWhenUnshared());
    source.frame.writable = true;
    auto writable = SyntheticCameraCapture::share(source.frame, held);
    EXPECT_FALSE(writable.has_value()); // the limit still holds
    samples.pop_back();
    writable = SyntheticCameraCapture::share(source.frame, held);
    ASSERT_TRUE(writable.has_value());
    EXPECT_TRUE((*writable)->pixelBuffer->drawableWhenUnshared());
    samples.push_back(std::move(*writable));
    writable.reset();
    source.frame.writable = false;

    // The samples alone keep the picture now.
    source.frame.storage.reset();
    samples.pop_back();
    EXPECT_FALSE(alive.expired());
    EXPECT_EQ(held->load(), SyntheticCameraCapture::bufferLimit - 1);
    samples.clear();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(held->load(), 0);
}

// The graph's own pictures are handed on while few are held; beyond, frames
// are copies from the pool, whose spares go once idle, and shared and
// copied buffers together stay within the limit.
TEST(SyntheticCameraCaptureTest, BeyondAFewSharedPicturesFramesAreCopiedWithinTheLimit) {
    Nv12Frame source;
    source.frame.storage = std::make_shared<int>(0);
    source.frame.writable = true;
    auto buffers = std::get<std::shared_ptr<PixelBufferPool>>(
        PixelBufferPool::make(6, 4, PixelFormat::nv12, 1, std::chrono::milliseconds(50)));
    const auto held = std::make_shared<std::atomic<int>>(0);
    std::vector<VideoSampleBufferRef> shared;
    std::vector<VideoSampleBufferRef> copied;
    for (int i = 0; i < SyntheticCameraCapture::bufferLimit; ++i) {
        auto sample = SyntheticCameraCapture::take(source.frame, *buffers, held);
        ASSERT_TRUE(sample.has_value()) << i;
        const PixelBuffer& picture = *(*sample)->pixelBuffer;
        const bool inPlace = picture.plane(0).data == source.luma.data();
        EXPECT_EQ(inPlace, i < SyntheticCameraCapture::sharedLimit) << i;
        EXPECT_EQ(picture.plane(0).data[picture.plane(0).stride + 5], source.luma[15]) << i;
        EXPECT_EQ(picture.plane(1).data[picture.plane(1).stride + 5], source.chroma[15]) << i;
        (inPlace ? shared : copied).push_back(std::move(*sample));
    }
    EXPECT_FALSE(SyntheticCameraCapture::take(source.frame, *buffers, held).has_value());

    // One shared let go: the next is shared again, and the copies, once
    // idle, are freed while frames keep being shared.
    shared.pop_back();
    copied.clear();
    auto again = SyntheticCameraCapture::take(source.frame, *buffers, held);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ((*again)->pixelBuffer->plane(0).data, source.luma.data());
    again.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_TRUE(SyntheticCameraCapture::take(source.frame, *buffers, held).has_value());
    EXPECT_EQ(buffers->allocatedCount(), 0);
}

// Pictures held downstream count against the limit: a consumer that keeps
// every frame gets the limit's worth, the rest are dropped and counted, and
// once it lets go frames come again. Each kept picture stays the one it was.
TEST(SyntheticCameraCaptureTest, HeldPicturesStayWholeAndBeyondTheLimitFramesAreDropped) {
    SyntheticCameraCapture capture("testsrc2=size=320x240:rate=30", false);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<VideoSampleBufferRef> samples;
    std::vector<std::vector<std::uint8_t>> lumaAtArrival;
    bool keep = true;
    int afterRelease = 0;
    ASSERT_FALSE(capture
                     .start([&](VideoSampleBufferRef sample) {
                         std::lock_guard guard(lock);
                         if (keep) {
                             const auto& luma = sample->pixelBuffer->plane(0);
                             lumaAtArrival.emplace_back();
                             for (std::int64_t row = 0; row < luma.rows; ++row)
                                 lumaAtArrival.back().insert(lumaAtArrival.back().end(), luma.data + row * luma.stride,
                                                             luma.data + row * luma.stride + luma.rowBytes);
                             samples.push_back(std::move(sample));
                         } else {
                             ++afterRelease;
                         }
                         changed.notify_all();
                     })
                     .has_value());
    {
        std::unique_lock guard(lock);
        // A dropped frame wakes no one: the count is looked at now and then.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(samples.size() >= std::size_t(SyntheticCameraCapture::bufferLimit) && capture.droppedFrameCount() > 0) &&
               std::chrono::steady_clock::now() < deadline)
            changed.wait_for(guard, std::chrono::milliseconds(5));
        ASSERT_GT(capture.droppedFrameCount(), 0);
        EXPECT_EQ(samples.size(), std::size_t(SyntheticCameraCapture::bufferLimit));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto& luma = samples[i]->pixelBuffer->plane(0);
            std::vector<std::uint8_t> now;
            for (std::int64_t row = 0; row < luma.rows; ++row)
                now.insert(now.end(), luma.data + row * luma.stride, luma.data + row * luma.stride + luma.rowBytes);
            EXPECT_EQ(now, lumaAtArrival[i]) << "frame " << i;
            if (i > 0) {
                EXPECT_NE(samples[i]->pixelBuffer->plane(0).data, samples[i - 1]->pixelBuffer->plane(0).data);
            }
        }
        keep = false;
        samples.clear();
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return afterRelease >= 3; }));
    }
    capture.stop();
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
