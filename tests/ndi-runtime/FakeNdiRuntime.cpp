// A runtime library with the entry points the NDI layer loads, speaking the
// layer's own records: one sender, 2x2 BGRA frames at 25 fps, and planar
// float audio as asked for. Loaded by the platform tests through dlopen.
//
// Clocked: after fakeNdiRuntimeUseClock() the sender plays a live source on
// the steady clock: 320x180 BGRA frames at 30 fps, each sent at the end of
// its period together with that period's 1600 samples of audio. The
// frame-sync hands out the latest frame whole, and the audio as one
// continuous run that starts with the audio of the latest frame at its first
// pull.
// The sender's clock starts one and a half frames before a frame-sync's first
// pull, so that frames arrive half-way between the pulls of a receiver at the
// same rate: a pull a little late or early still takes the frame it is due.
// The picture is black and the sound silent, except for a flash asked for
// with fakeNdiRuntimeFlashAfter(): three white frames, and a click of 48 loud
// samples from the first white frame's first sample.
#include "platform/NdiApi.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace kestrin::ndi;

namespace {
struct FakeReceiver {
    std::string name;
    std::string sender;
};
struct FakeFrameSync {
    FakeReceiver* receiver;
    std::vector<std::uint8_t> pixels;
    std::vector<float> samples;
    std::optional<std::chrono::steady_clock::time_point> origin; // set by the first pull
    std::int64_t nextSample = -1; // the audio run's next sample; none before the first pull
};
const SourceRecord senders[] = {{"Runtime sender (1)", "192.0.2.5:5961"}};

constexpr std::int32_t clockedWidth = 320;
constexpr std::int32_t clockedHeight = 180;
constexpr std::int64_t clockedRate = 30;
constexpr std::int64_t clockedSampleRate = 48000;
constexpr std::int64_t samplesPerFrame = clockedSampleRate / clockedRate;
constexpr std::int64_t flashFrames = 3;
constexpr std::int64_t clickSamples = 48;

std::atomic<bool> clocked{false};
// The asked flash, on the steady clock.
std::mutex flashLock;
std::chrono::steady_clock::time_point flashAt;
bool flashAsked = false;

// The latest frame sent by now: frame k is sent when its period ends.
std::int64_t latestFrame(FakeFrameSync& sync) {
    const auto now = std::chrono::steady_clock::now();
    if (!sync.origin) sync.origin = now - std::chrono::nanoseconds(1'500'000'000 / clockedRate);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *sync.origin);
    return elapsed.count() * clockedRate / 1'000'000'000 - 1;
}

// The first frame at or after the asked time, on this frame-sync's clock; -1 when none was asked for.
std::int64_t flashFrame(const FakeFrameSync& sync) {
    std::lock_guard lock(flashLock);
    if (!flashAsked) return -1;
    if (!sync.origin) return -1;
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(flashAt - *sync.origin).count();
    if (since <= 0) return 0;
    return (since * clockedRate + 999'999'999) / 1'000'000'000;
}
} // namespace

extern "C" {

// Test controls, found by the tests with dlsym.
__attribute__((visibility("default"))) void fakeNdiRuntimeUseClock(bool on) { clocked = on; }
// The flash on the first frame that starts at least this long from now.
__attribute__((visibility("default"))) void fakeNdiRuntimeFlashAfter(std::int64_t milliseconds) {
    std::lock_guard lock(flashLock);
    flashAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    flashAsked = true;
}
// Forgets the clock and the flash, for the next test.
__attribute__((visibility("default"))) void fakeNdiRuntimeReset() {
    clocked = false;
    std::lock_guard lock(flashLock);
    flashAsked = false;
}

__attribute__((visibility("default"))) bool NDIlib_initialize() { return true; }
__attribute__((visibility("default"))) void NDIlib_destroy() {}

__attribute__((visibility("default"))) Finder* NDIlib_find_create_v2(const FindSettings* settings) {
    if (!settings || !settings->showLocalSources) return nullptr;
    return reinterpret_cast<Finder*>(new int(1));
}
__attribute__((visibility("default"))) void NDIlib_find_destroy(Finder* finder) { delete reinterpret_cast<int*>(finder); }
__attribute__((visibility("default"))) const SourceRecord* NDIlib_find_get_current_sources(Finder*, std::uint32_t* count) {
    *count = 1;
    return senders;
}

__attribute__((visibility("default"))) Receiver* NDIlib_recv_create_v3(const ReceiverSettings* settings) {
    if (!settings || !settings->source.ndiName || !settings->receiverName) return nullptr;
    return reinterpret_cast<Receiver*>(new FakeReceiver{settings->receiverName, settings->source.ndiName});
}
__attribute__((visibility("default"))) void NDIlib_recv_destroy(Receiver* receiver) {
    delete reinterpret_cast<FakeReceiver*>(receiver);
}
__attribute__((visibility("default"))) FrameSync* NDIlib_framesync_create(Receiver* receiver) {
    return reinterpret_cast<FrameSync*>(new FakeFrameSync{reinterpret_cast<FakeReceiver*>(receiver), {}, {}, std::nullopt, -1});
}
__attribute__((visibility("default"))) void NDIlib_framesync_destroy(FrameSync* frameSync) {
    delete reinterpret_cast<FakeFrameSync*>(frameSync);
}
__attribute__((visibility("default"))) void NDIlib_framesync_capture_video(FrameSync* frameSync, VideoFrame* frame,
                                                                           std::int32_t) {
    auto* sync = reinterpret_cast<FakeFrameSync*>(frameSync);
    *frame = {};
    if (clocked) {
        const std::int64_t latest = latestFrame(*sync);
        const std::int64_t flash = flashFrame(*sync);
        const bool white = flash >= 0 && latest >= flash && latest < flash + flashFrames;
        sync->pixels.assign(std::size_t(clockedWidth) * clockedHeight * 4, white ? 0xff : 0x10);
        frame->xResolution = clockedWidth;
        frame->yResolution = clockedHeight;
        frame->fourCC = fourCC("BGRA");
        frame->frameRateN = clockedRate;
        frame->frameRateD = 1;
        frame->frameFormatType = FrameFormatType::progressive;
        frame->data = sync->pixels.data();
        frame->lineStrideInBytes = clockedWidth * 4;
        return;
    }
    sync->pixels.assign(2 * 2 * 4, 0x5a);
    frame->xResolution = 2;
    frame->yResolution = 2;
    frame->fourCC = fourCC("BGRA");
    frame->frameRateN = 25;
    frame->frameRateD = 1;
    frame->frameFormatType = FrameFormatType::progressive;
    frame->data = sync->pixels.data();
    frame->lineStrideInBytes = 8;
}
__attribute__((visibility("default"))) void NDIlib_framesync_free_video(FrameSync*, VideoFrame* frame) { *frame = {}; }
__attribute__((visibility("default"))) void NDIlib_framesync_capture_audio(FrameSync* frameSync, AudioFrame* frame,
                                                                           std::int32_t sampleRate,
                                                                           std::int32_t channelCount,
                                                                           std::int32_t sampleCount) {
    auto* sync = reinterpret_cast<FakeFrameSync*>(frameSync);
    *frame = {};
    if (clocked) {
        if (sampleCount <= 0 || sampleRate != clockedSampleRate) return;
        const std::int32_t channels = channelCount > 0 ? channelCount : 2;
        if (sync->nextSample < 0) sync->nextSample = std::max<std::int64_t>(latestFrame(*sync), 0) * samplesPerFrame;
        const std::int64_t flash = flashFrame(*sync);
        const std::int64_t click = flash >= 0 ? flash * samplesPerFrame : -1;
        sync->samples.assign(std::size_t(channels) * std::size_t(sampleCount), 0.0f);
        for (std::int32_t i = 0; i < sampleCount; ++i) {
            const std::int64_t n = sync->nextSample + i;
            if (click < 0 || n < click || n >= click + clickSamples) continue;
            for (std::int32_t c = 0; c < channels; ++c) sync->samples[std::size_t(c) * std::size_t(sampleCount) + i] = 0.9f;
        }
        sync->nextSample += sampleCount;
        frame->sampleRate = sampleRate;
        frame->channelCount = channels;
        frame->sampleCount = sampleCount;
        frame->data = sync->samples.data();
        frame->channelStrideInBytes = sampleCount * 4;
        return;
    }
    sync->samples.assign(static_cast<std::size_t>(channelCount) * static_cast<std::size_t>(sampleCount), 0.25f);
    frame->sampleRate = sampleRate;
    frame->channelCount = channelCount;
    frame->sampleCount = sampleCount;
    frame->data = sync->samples.data();
    frame->channelStrideInBytes = sampleCount * 4;
}
__attribute__((visibility("default"))) void NDIlib_framesync_free_audio(FrameSync*, AudioFrame* frame) { *frame = {}; }
}
