#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The network video receiving library, reached through a small interface of
// our own: a finder that lists senders, a receiver on one sender, and a
// frame-sync on the receiver that hands out the latest video frame and the
// requested run of audio. The records below hold only what the capture source
// uses. No such library ships here; loadRuntime() looks for one at run time.
namespace kestrin::ndi {

// One sender as a finder lists it. The texts belong to the finder and stay
// valid only until its next listing.
struct SourceRecord {
    const char* ndiName = nullptr;
    const char* urlAddress = nullptr;
};

struct FindSettings {
    bool showLocalSources = true;
    const char* groups = nullptr;      // the library's default groups
    const char* extraIps = nullptr;    // none
};

// Colour format asking for the sender's native format where possible.
constexpr std::int32_t colorFormatFastest = 100;
// Bandwidths: audio only, and the enumeration's largest value.
constexpr std::int32_t bandwidthAudioOnly = 10;
constexpr std::int32_t bandwidthMaximum = 0x7FFFFFFF;

struct ReceiverSettings {
    SourceRecord source;
    std::int32_t colorFormat = colorFormatFastest;
    std::int32_t bandwidth = bandwidthMaximum;
    bool allowVideoFields = true;
    const char* receiverName = nullptr;
};

// How a video frame's lines are laid out in time.
enum class FrameFormatType : std::int32_t { interleaved = 0, progressive = 1, field0 = 2, field1 = 3 };

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    // Stored as the characters appear in memory, first character lowest.
    return std::uint32_t(std::uint8_t(code[0])) | (std::uint32_t(std::uint8_t(code[1])) << 8) |
           (std::uint32_t(std::uint8_t(code[2])) << 16) | (std::uint32_t(std::uint8_t(code[3])) << 24);
}

struct VideoFrame {
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::uint32_t fourCC = 0;
    std::int32_t frameRateN = 0;
    std::int32_t frameRateD = 0;
    FrameFormatType frameFormatType = FrameFormatType::progressive;
    const std::uint8_t* data = nullptr;
    std::int32_t lineStrideInBytes = 0;
};

// Planar 32-bit float audio: channel i starts at data + i * channelStrideInBytes.
struct AudioFrame {
    std::int32_t sampleRate = 0;
    std::int32_t channelCount = 0;
    std::int32_t sampleCount = 0;
    const float* data = nullptr;
    std::int32_t channelStrideInBytes = 0;
};

struct Finder;
struct Receiver;
struct FrameSync;

// The library's calls. Thread-safe as the library is; the capture source
// calls each instance from one queue at a time.
class NdiApi {
public:
    virtual ~NdiApi() = default;

    virtual bool initialize() = 0;
    virtual void destroy() = 0;

    virtual Finder* findCreate(const FindSettings& settings) = 0;
    virtual void findDestroy(Finder* finder) = 0;
    // The senders seen now, count of them in *count; none when there are none.
    virtual const SourceRecord* findCurrentSources(Finder* finder, std::uint32_t* count) = 0;

    virtual Receiver* receiverCreate(const ReceiverSettings& settings) = 0;
    virtual void receiverDestroy(Receiver* receiver) = 0;
    virtual FrameSync* frameSyncCreate(Receiver* receiver) = 0;
    virtual void frameSyncDestroy(FrameSync* frameSync) = 0;

    virtual void captureVideo(FrameSync* frameSync, VideoFrame* frame, FrameFormatType fieldType) = 0;
    virtual void freeVideo(FrameSync* frameSync, VideoFrame* frame) = 0;
    virtual void captureAudio(FrameSync* frameSync, AudioFrame* frame, std::int32_t sampleRate,
                              std::int32_t channelCount, std::int32_t sampleCount) = 0;
    virtual void freeAudio(FrameSync* frameSync, AudioFrame* frame) = 0;

    // The runtime named by KESTRIN_NDI_RUNTIME (a library file name or path),
    // else the default library name, when it opens and has every call; none
    // otherwise, which is logged once per process. The records above are the
    // shapes this runtime is called with.
    static std::shared_ptr<NdiApi> loadRuntime();
    static const char* defaultRuntimeName();
};

} // namespace kestrin::ndi
