#pragma once

#include "models/capture/ndi/NDIRecordingEngine.h"
#include "platform/NdiApi.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// One sender on the fake network: what its frames and audio look like. A
// field changed between passes is seen by the next capture.
struct FakeNdiSender {
    std::string name;
    std::string url = "192.0.2.10:5961";
    bool listed = true;

    bool sendsVideo = true;
    std::int32_t width = 8;
    std::int32_t height = 4;
    std::uint32_t fourCC = ndi::fourCC("UYVY");
    std::int32_t frameRateN = 30000;
    std::int32_t frameRateD = 1001;
    ndi::FrameFormatType formatType = ndi::FrameFormatType::progressive;
    // Bytes a row; none: exactly the row's width in bytes.
    std::optional<std::int32_t> lineStride;

    bool sendsAudio = true;
    std::int32_t sampleRate = 48000;
    // Channels delivered when the receiver asks for 0.
    std::int32_t nativeChannels = 2;
    // Bytes between channel planes; none: the plane size.
    std::optional<std::int32_t> channelStride;
    // A continuous signal, the sample of a channel at the sender's running
    // sample position; none: fakeSample, which starts again in every frame.
    std::function<float(std::int64_t channel, std::int64_t position)> signal;
    std::int64_t samplesSent = 0;
};

// The byte a fake frame holds at (row, column): rows differ, so a misplaced
// row copy shows.
std::uint8_t fakePixelByte(std::int64_t row, std::int64_t column);
// The sample a fake audio plane holds at (channel, index).
float fakeSample(std::int64_t channel, std::int64_t index);

// The library, played in process by scripted senders. Every listing hands out
// fresh copies of the texts and frees the previous ones, as the finder's
// records are valid only until its next listing. Thread-safe.
class FakeNdiApi : public ndi::NdiApi {
public:
    struct ReceiverInfo {
        std::string sender;
        std::string url;
        std::string receiverName;
        std::int32_t colorFormat = 0;
        std::int32_t bandwidth = 0;
        bool allowVideoFields = false;
    };
    struct AudioRequest {
        std::int32_t sampleRate;
        std::int32_t channelCount;
        std::int32_t sampleCount;
    };

    bool initializeResult = true;
    bool finderCreateFails = false;

    // The sender by name, made when new. Change its fields only while no
    // receiver runs on another thread.
    FakeNdiSender& sender(const std::string& name);
    void remove(const std::string& name);
    // Extra raw records appended to every listing (bad texts, duplicates).
    void setExtraRecords(std::vector<ndi::SourceRecord> records);

    // Observations.
    int initializeCalls() const;
    int destroyCalls() const;
    // Finders, receivers and frame-syncs still alive when the library was destroyed.
    int instancesAliveAtDestroy() const;
    int listings() const;
    int liveFinders() const;
    int liveReceivers() const;
    int liveFrameSyncs() const;
    int outstandingFrames() const; // captured and not yet freed
    std::vector<ReceiverInfo> receiversMade() const;
    std::vector<AudioRequest> audioRequests() const;
    int videoCaptures() const;

    bool initialize() override;
    void destroy() override;
    ndi::Finder* findCreate(const ndi::FindSettings& settings) override;
    void findDestroy(ndi::Finder* finder) override;
    const ndi::SourceRecord* findCurrentSources(ndi::Finder* finder, std::uint32_t* count) override;
    ndi::Receiver* receiverCreate(const ndi::ReceiverSettings& settings) override;
    void receiverDestroy(ndi::Receiver* receiver) override;
    ndi::FrameSync* frameSyncCreate(ndi::Receiver* receiver) override;
    void frameSyncDestroy(ndi::FrameSync* frameSync) override;
    void captureVideo(ndi::FrameSync* frameSync, ndi::VideoFrame* frame, ndi::FrameFormatType fieldType) override;
    void freeVideo(ndi::FrameSync* frameSync, ndi::VideoFrame* frame) override;
    void captureAudio(ndi::FrameSync* frameSync, ndi::AudioFrame* frame, std::int32_t sampleRate,
                      std::int32_t channelCount, std::int32_t sampleCount) override;
    void freeAudio(ndi::FrameSync* frameSync, ndi::AudioFrame* frame) override;

private:
    struct Listing {
        std::vector<std::unique_ptr<std::string>> texts;
        std::vector<ndi::SourceRecord> records;
    };
    mutable std::mutex lock_;
    std::list<FakeNdiSender> senders_; // references stay valid as senders come and go
    std::vector<ndi::SourceRecord> extra_;
    std::map<ndi::Finder*, Listing> finders_;
    std::map<ndi::Receiver*, ReceiverInfo> receivers_;
    std::map<ndi::FrameSync*, ndi::Receiver*> frameSyncs_;
    std::map<const void*, std::unique_ptr<std::vector<std::uint8_t>>> frames_;
    std::vector<ReceiverInfo> made_;
    std::vector<AudioRequest> audioRequests_;
    int initializeCalls_ = 0;
    int destroyCalls_ = 0;
    int instancesAliveAtDestroy_ = 0;
    int listings_ = 0;
    int videoCaptures_ = 0;
    std::uintptr_t nextHandle_ = 0x1000;
};

// The recording engine as the NDI source sees it, recording every call.
class FakeNdiEngine : public NDIRecordingEngine {
public:
    std::optional<VideoCaptureDevice> selectedVideo;
    std::optional<AudioCaptureDevice> selectedAudio;
    bool recording = false;
    std::optional<QString> stopError;

    std::vector<VideoSampleBufferRef> videoBuffers;
    std::vector<AudioSampleBufferRef> audioBuffers;
    std::vector<NDICaptureEvent> events;
    std::vector<std::vector<DiscoveredVideoDevice>> videoDeviceLists;
    std::vector<std::vector<DiscoveredAudioDevice>> audioDeviceLists;
    std::vector<std::string> calls; // the other calls, as text

    void processVideoSampleBuffer(const VideoSampleBufferRef& buffer) override;
    void processAudioSampleBuffer(const AudioSampleBufferRef& buffer) override;
    void reportCaptureEvent(const NDICaptureEvent& event) override { events.push_back(event); }
    void updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) override;
    void updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) override;
    std::optional<VideoCaptureDevice> videoCaptureDevice() const override { return selectedVideo; }
    std::optional<AudioCaptureDevice> audioCaptureDevice() const override { return selectedAudio; }
    void applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) override;
    void applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) override;
    void markPreviewSourceLost() override { calls.push_back("markPreviewSourceLost"); }
    bool isRecording() const override { return recording; }
    std::optional<QString> stopRecordingAutomatically() override;
    void reportRecordingStopFailed(const QString& error) override;
    void resetAudioPreview() override { calls.push_back("resetAudioPreview"); }
    void resetAudioFormatSupport() override { calls.push_back("resetAudioFormatSupport"); }

    // Buffers taken so far, readable from any thread.
    std::size_t videoBufferCount() const;
    std::size_t audioBufferCount() const;

private:
    mutable std::mutex bufferLock_;
};

} // namespace kestrin::test
