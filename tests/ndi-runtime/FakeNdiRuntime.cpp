// A runtime library with the entry points the NDI layer loads, speaking the
// layer's own records: one sender, 2x2 BGRA frames at 25 fps, and planar
// float audio as asked for. Loaded by the platform tests through dlopen.
#include "platform/NdiApi.h"

#include <cstring>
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
};
const SourceRecord senders[] = {{"Runtime sender (1)", "192.0.2.5:5961"}};
} // namespace

extern "C" {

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
    return reinterpret_cast<FrameSync*>(new FakeFrameSync{reinterpret_cast<FakeReceiver*>(receiver), {}, {}});
}
__attribute__((visibility("default"))) void NDIlib_framesync_destroy(FrameSync* frameSync) {
    delete reinterpret_cast<FakeFrameSync*>(frameSync);
}
__attribute__((visibility("default"))) void NDIlib_framesync_capture_video(FrameSync* frameSync, VideoFrame* frame,
                                                                           std::int32_t) {
    auto* sync = reinterpret_cast<FakeFrameSync*>(frameSync);
    sync->pixels.assign(2 * 2 * 4, 0x5a);
    *frame = {};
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
    sync->samples.assign(static_cast<std::size_t>(channelCount) * static_cast<std::size_t>(sampleCount), 0.25f);
    *frame = {};
    frame->sampleRate = sampleRate;
    frame->channelCount = channelCount;
    frame->sampleCount = sampleCount;
    frame->data = sync->samples.data();
    frame->channelStrideInBytes = sampleCount * 4;
}
__attribute__((visibility("default"))) void NDIlib_framesync_free_audio(FrameSync*, AudioFrame* frame) { *frame = {}; }
}
