#pragma once

#include "foundation/SerialQueue.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"
#include "support/TestCaptureSource.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrin::test {

// Feeds pictures and sound at 30 fps in real time through the capture queue,
// stamped on the host clock, as a camera and microphone would. Stop it
// (destroy it) before the model goes. Beside a coordinator, which records
// from the sound server's own source, feed no sound: two sources of two
// formats would end a recording at the first buffer of the other format.
class PacedCaptureSource {
public:
    PacedCaptureSource(RecordingModel& model, std::int32_t width, std::int32_t height, bool withAudio = true,
                       int channels = 2)
        : model_(model), width_(width), height_(height), withAudio_(withAudio), channels_(channels) {
        thread_ = std::thread([this] {
            // Named, so that a benchmark can tell the camera's work from the encoder's.
            pthread_setname_np(pthread_self(), "pacedCamera");
            run();
        });
    }
    ~PacedCaptureSource() {
        stop_ = true;
        thread_.join();
    }
    // The next frames come at this size, as a camera switching format would.
    void resize(std::int32_t width, std::int32_t height) {
        width_ = width;
        height_ = height;
    }
    // A source that stops delivering without going away, and comes back.
    void setDelivering(bool delivering) { delivering_ = delivering; }

private:
    void run() {
        using namespace std::chrono_literals;
        std::int64_t sample = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            if (!delivering_) {
                std::this_thread::sleep_for(5ms);
                next = std::chrono::steady_clock::now();
                continue;
            }
            const auto frame = TestCaptureSource::frame(width_, height_, PixelFormat::nv12, {126, 128, 128});
            const auto now = hostClockNow();
            videoCaptureQueue()->async([&model = model_, frame, now] { model.processVideoFrame(frame, now); });
            if (withAudio_) {
                const auto audio = TestCaptureSource::audio(1600, channels_, 48000, now, 440, sample);
                sample += 1600;
                videoCaptureQueue()->async([&model = model_, audio] { model.processAudioBuffer(audio); });
            }
            next += 33333us;
            std::this_thread::sleep_until(next);
        }
        // Whatever is still queued for the model runs before the model goes.
        videoCaptureQueue()->sync([] {});
    }

    RecordingModel& model_;
    std::atomic<std::int32_t> width_;
    std::atomic<std::int32_t> height_;
    const bool withAudio_;
    const int channels_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> delivering_{true};
    std::thread thread_;
};

// Spins until the running recording's file has taken a picture: a file
// stopped without one is not kept. False when none came in time.
inline bool waitForRecordedPicture(RecordingModel& model, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return spinUntil(
        [&] {
            const auto writer = model.movieWriter();
            return writer && writer->peakQueuedVideoFrames() > 0;
        },
        timeout);
}

} // namespace kestrin::test
