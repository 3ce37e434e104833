#include "platform/NdiApi.h"

#include "foundation/Log.h"

#include <fmt/format.h>

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace kestrin::ndi {
namespace {

// The runtime's entry points, called with the records of NdiApi.h.
struct Entry {
    bool (*initialize)();
    void (*destroy)();
    Finder* (*findCreate)(const FindSettings*);
    void (*findDestroy)(Finder*);
    const SourceRecord* (*findCurrentSources)(Finder*, std::uint32_t*);
    Receiver* (*receiverCreate)(const ReceiverSettings*);
    void (*receiverDestroy)(Receiver*);
    FrameSync* (*frameSyncCreate)(Receiver*);
    void (*frameSyncDestroy)(FrameSync*);
    void (*captureVideo)(FrameSync*, VideoFrame*, std::int32_t);
    void (*freeVideo)(FrameSync*, VideoFrame*);
    void (*captureAudio)(FrameSync*, AudioFrame*, std::int32_t, std::int32_t, std::int32_t);
    void (*freeAudio)(FrameSync*, AudioFrame*);
};

class RuntimeApi final : public NdiApi {
public:
    // The library is never closed: its instances may outlive their owner's last call.
    explicit RuntimeApi(Entry entry) : entry_(entry) {}

    bool initialize() override { return entry_.initialize(); }
    void destroy() override { entry_.destroy(); }
    Finder* findCreate(const FindSettings& settings) override { return entry_.findCreate(&settings); }
    void findDestroy(Finder* finder) override { entry_.findDestroy(finder); }
    const SourceRecord* findCurrentSources(Finder* finder, std::uint32_t* count) override {
        return entry_.findCurrentSources(finder, count);
    }
    Receiver* receiverCreate(const ReceiverSettings& settings) override { return entry_.receiverCreate(&settings); }
    void receiverDestroy(Receiver* receiver) override { entry_.receiverDestroy(receiver); }
    FrameSync* frameSyncCreate(Receiver* receiver) override { return entry_.frameSyncCreate(receiver); }
    void frameSyncDestroy(FrameSync* frameSync) override { entry_.frameSyncDestroy(frameSync); }
    void captureVideo(FrameSync* frameSync, VideoFrame* frame, FrameFormatType fieldType) override {
        entry_.captureVideo(frameSync, frame, static_cast<std::int32_t>(fieldType));
    }
    void freeVideo(FrameSync* frameSync, VideoFrame* frame) override { entry_.freeVideo(frameSync, frame); }
    void captureAudio(FrameSync* frameSync, AudioFrame* frame, std::int32_t sampleRate, std::int32_t channelCount,
                      std::int32_t sampleCount) override {
        entry_.captureAudio(frameSync, frame, sampleRate, channelCount, sampleCount);
    }
    void freeAudio(FrameSync* frameSync, AudioFrame* frame) override { entry_.freeAudio(frameSync, frame); }

private:
    Entry entry_;
};

template <typename F>
bool resolve(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

std::shared_ptr<NdiApi> open(std::string& failure) {
    const char* configured = std::getenv("KESTRIN_NDI_RUNTIME");
    const std::string name = configured && *configured ? configured : NdiApi::defaultRuntimeName();
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        failure = fmt::format("No NDI runtime ({}): {}", Log::escaped(name, 1024),
                              Log::escaped(error ? error : "not found", 1024));
        return nullptr;
    }
    Entry entry{};
    const bool complete = resolve(library, "NDIlib_initialize", entry.initialize) &&
                          resolve(library, "NDIlib_destroy", entry.destroy) &&
                          resolve(library, "NDIlib_find_create_v2", entry.findCreate) &&
                          resolve(library, "NDIlib_find_destroy", entry.findDestroy) &&
                          resolve(library, "NDIlib_find_get_current_sources", entry.findCurrentSources) &&
                          resolve(library, "NDIlib_recv_create_v3", entry.receiverCreate) &&
                          resolve(library, "NDIlib_recv_destroy", entry.receiverDestroy) &&
                          resolve(library, "NDIlib_framesync_create", entry.frameSyncCreate) &&
                          resolve(library, "NDIlib_framesync_destroy", entry.frameSyncDestroy) &&
                          resolve(library, "NDIlib_framesync_capture_video", entry.captureVideo) &&
                          resolve(library, "NDIlib_framesync_free_video", entry.freeVideo) &&
                          resolve(library, "NDIlib_framesync_capture_audio", entry.captureAudio) &&
                          resolve(library, "NDIlib_framesync_free_audio", entry.freeAudio);
    if (!complete) {
        failure = fmt::format("No NDI runtime ({}): a call is missing", Log::escaped(name, 1024));
        dlclose(library);
        return nullptr;
    }
    return std::make_shared<RuntimeApi>(entry);
}

} // namespace

const char* NdiApi::defaultRuntimeName() { return "libkestrin-ndi.so"; }

std::shared_ptr<NdiApi> NdiApi::loadRuntime() {
    static std::once_flag reported;
    std::string failure;
    auto api = open(failure);
    if (!api) {
        std::call_once(reported, [&] { Log::systemInfo(failure); });
    }
    return api;
}

} // namespace kestrin::ndi
