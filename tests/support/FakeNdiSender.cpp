/*
 * Plays the NDI library from senders kept in memory, and an engine that records what it is given.
 * A capture goes from frame-sync to receiver to sender name, and looks the sender up anew each
 * time, so changes to a sender show in the next frame. Captured data stays in frames_ until it is
 * freed, which lets tests count leaks. Wrong use, such as capturing on a destroyed frame-sync,
 * throws std::logic_error. The library's methods share one lock; the engine has its own for
 * buffers.
 */
#include "support/FakeNdiSender.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace kestrin::test {

// Depends only on the position, so a test can work out the expected byte, and a wrong stride
// shows. The column counts bytes, not pixels. Row 1, column 2 gives 37 + 6 + 11 = 54; row 7,
// column 0 gives 270, which wraps to 14.
std::uint8_t fakePixelByte(std::int64_t row, std::int64_t column) {
    return static_cast<std::uint8_t>((row * 37 + column * 3 + 11) & 0xff);
}

// Channels are 0.125 apart and the ramp adds at most 0.099, so two channels do not share a value.
// Channel 1, index 205 gives 0.25 + 0.005 = 0.255.
float fakeSample(std::int64_t channel, std::int64_t index) {
    return static_cast<float>(channel + 1) * 0.125f + static_cast<float>(index % 100) * 0.001f;
}

// Finds the sender or adds one with default settings. The lock covers only this lookup, so change
// a sender through the reference while no other thread uses the API.
FakeNdiSender& FakeNdiApi::sender(const std::string& name) {
    const std::lock_guard guard(lock_);
    for (auto& s : senders_) {
        if (s.name == name) return s;
    }
    FakeNdiSender fresh;
    fresh.name = name;
    senders_.push_back(std::move(fresh));
    return senders_.back();
}

// Receivers on this sender stay alive and keep its name. Their captures come back empty until a
// sender of that name is added again.
void FakeNdiApi::remove(const std::string& name) {
    const std::lock_guard guard(lock_);
    senders_.erase(std::remove_if(senders_.begin(), senders_.end(), [&](const auto& s) { return s.name == name; }),
                   senders_.end());
}

// Only the records are kept, not the texts they point to, so the caller's texts must outlive the
// listings that use them.
void FakeNdiApi::setExtraRecords(std::vector<ndi::SourceRecord> records) {
    const std::lock_guard guard(lock_);
    extra_ = std::move(records);
}

int FakeNdiApi::initializeCalls() const { const std::lock_guard g(lock_); return initializeCalls_; }
int FakeNdiApi::destroyCalls() const { const std::lock_guard g(lock_); return destroyCalls_; }
int FakeNdiApi::listings() const { const std::lock_guard g(lock_); return listings_; }
int FakeNdiApi::liveFinders() const { const std::lock_guard g(lock_); return static_cast<int>(finders_.size()); }
int FakeNdiApi::liveReceivers() const { const std::lock_guard g(lock_); return static_cast<int>(receivers_.size()); }
int FakeNdiApi::liveFrameSyncs() const { const std::lock_guard g(lock_); return static_cast<int>(frameSyncs_.size()); }
// Counts captured frames with data that have not been freed; zero means each one was given back.
int FakeNdiApi::outstandingFrames() const { const std::lock_guard g(lock_); return static_cast<int>(frames_.size()); }
int FakeNdiApi::videoCaptures() const { const std::lock_guard g(lock_); return videoCaptures_; }
// Includes receivers already destroyed, unlike liveReceivers().
std::vector<FakeNdiApi::ReceiverInfo> FakeNdiApi::receiversMade() const { const std::lock_guard g(lock_); return made_; }
std::vector<FakeNdiApi::AudioRequest> FakeNdiApi::audioRequests() const {
    const std::lock_guard g(lock_);
    return audioRequests_;
}

bool FakeNdiApi::initialize() {
    const std::lock_guard g(lock_);
    ++initializeCalls_;
    return initializeResult;
}

// Releases nothing; it notes how many instances were still alive. A finder and a receiver with its
// frame-sync make 3. A later call overwrites the number.
void FakeNdiApi::destroy() {
    const std::lock_guard g(lock_);
    ++destroyCalls_;
    instancesAliveAtDestroy_ = static_cast<int>(finders_.size() + receivers_.size() + frameSyncs_.size());
}
int FakeNdiApi::instancesAliveAtDestroy() const {
    const std::lock_guard g(lock_);
    return instancesAliveAtDestroy_;
}

// Gives a finder only for plain settings: local sources shown, no groups, no extra addresses.
// Other settings get null, as a failed creation does.
ndi::Finder* FakeNdiApi::findCreate(const ndi::FindSettings& settings) {
    const std::lock_guard g(lock_);
    if (finderCreateFails || !settings.showLocalSources || settings.groups || settings.extraIps) return nullptr;
    // The handle is a counter value used as a map key and is not dereferenced here. Numbers are
    // not reused, so a stale handle cannot match a newer instance.
    auto* finder = reinterpret_cast<ndi::Finder*>(nextHandle_++);
    finders_[finder];
    return finder;
}

void FakeNdiApi::findDestroy(ndi::Finder* finder) {
    const std::lock_guard g(lock_);
    finders_.erase(finder);
}

// The returned records and texts last until the next listing on the same finder or its
// destruction, so a caller that keeps them must copy.
const ndi::SourceRecord* FakeNdiApi::findCurrentSources(ndi::Finder* finder, std::uint32_t* count) {
    const std::lock_guard g(lock_);
    auto found = finders_.find(finder);
    if (found == finders_.end()) throw std::logic_error("listing on a finder that is gone");
    ++listings_;
    Listing fresh;
    for (const auto& s : senders_) {
        // An unlisted sender is only left out here; a receiver that names it still gets its
        // frames.
        if (!s.listed) continue;
        // Each text has its own allocation. Strings held directly in the vector would move as it
        // grows, and the pointers to short ones would dangle.
        fresh.texts.push_back(std::make_unique<std::string>(s.name));
        const char* name = fresh.texts.back()->c_str();
        fresh.texts.push_back(std::make_unique<std::string>(s.url));
        fresh.records.push_back({name, fresh.texts.back()->c_str()});
    }
    for (const auto& r : extra_) fresh.records.push_back(r);
    found->second = std::move(fresh); // the previous texts are freed here
    *count = static_cast<std::uint32_t>(found->second.records.size());
    // An empty listing gives null with a count of 0.
    return found->second.records.empty() ? nullptr : found->second.records.data();
}

ndi::Receiver* FakeNdiApi::receiverCreate(const ndi::ReceiverSettings& settings) {
    const std::lock_guard g(lock_);
    // Null texts become empty strings. The named sender need not exist yet, since it is looked up
    // at capture.
    ReceiverInfo info{settings.source.ndiName ? settings.source.ndiName : "",
                      settings.source.urlAddress ? settings.source.urlAddress : "",
                      settings.receiverName ? settings.receiverName : "",
                      settings.colorFormat,
                      settings.bandwidth,
                      settings.allowVideoFields};
    auto* receiver = reinterpret_cast<ndi::Receiver*>(nextHandle_++);
    receivers_[receiver] = info;
    made_.push_back(info);
    return receiver;
}

// Captures reach the receiver through the frame-sync, so every frame-sync on it must be destroyed
// first.
void FakeNdiApi::receiverDestroy(ndi::Receiver* receiver) {
    const std::lock_guard g(lock_);
    for (const auto& [fs, r] : frameSyncs_) {
        if (r == receiver) throw std::logic_error("receiver destroyed before its frame-sync");
    }
    receivers_.erase(receiver);
}

ndi::FrameSync* FakeNdiApi::frameSyncCreate(ndi::Receiver* receiver) {
    const std::lock_guard g(lock_);
    if (!receivers_.count(receiver)) return nullptr;
    auto* frameSync = reinterpret_cast<ndi::FrameSync*>(nextHandle_++);
    frameSyncs_[frameSync] = receiver;
    return frameSync;
}

void FakeNdiApi::frameSyncDestroy(ndi::FrameSync* frameSync) {
    const std::lock_guard g(lock_);
    frameSyncs_.erase(frameSync);
}

void FakeNdiApi::captureVideo(ndi::FrameSync* frameSync, ndi::VideoFrame* frame, ndi::FrameFormatType fieldType) {
    const std::lock_guard g(lock_);
    if (!frameSyncs_.count(frameSync)) throw std::logic_error("capture on a frame-sync that is gone");
    if (fieldType != ndi::FrameFormatType::interleaved) throw std::logic_error("fields asked for");
    // Counted before the sender is looked up, so a capture that returns an empty frame counts too.
    ++videoCaptures_;
    *frame = {};
    const std::string& name = receivers_.at(frameSyncs_.at(frameSync)).sender;
    const auto s = std::find_if(senders_.begin(), senders_.end(), [&](const auto& x) { return x.name == name; });
    if (s == senders_.end() || !s->sendsVideo) return;
    const std::int64_t bytesPerPixel = (s->fourCC == ndi::fourCC("UYVY") || s->fourCC == ndi::fourCC("UYVA")) ? 2 : 4;
    // Without an override the rows are packed: 1280 pixels of UYVY make 2560 bytes.
    const std::int32_t stride = s->lineStride.value_or(static_cast<std::int32_t>(s->width * bytesPerPixel));
    // Exactly the rows the frame claims, so that any read beyond them is caught.
    const std::int64_t rows = std::max<std::int64_t>(s->height, 0);
    const std::int64_t rowBytes = std::max<std::int64_t>(stride, 0);
    // At least one byte, so that even a frame without rows has a data pointer to serve as its key
    // in frames_.
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(std::max<std::int64_t>(rows * rowBytes, 1)));
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < rowBytes; ++c) (*bytes)[static_cast<std::size_t>(r * rowBytes + c)] = fakePixelByte(r, c);
    }
    frame->xResolution = s->width;
    frame->yResolution = s->height;
    frame->fourCC = s->fourCC;
    frame->frameRateN = s->frameRateN;
    frame->frameRateD = s->frameRateD;
    frame->frameFormatType = s->formatType;
    // Passed on as set, even when zero or negative; the buffer is then a single byte.
    frame->lineStrideInBytes = stride;
    frame->data = bytes->data();
    frames_[frame->data] = std::move(bytes);
}

// Finds the storage by the data pointer, so the frame must come back with it unchanged. An empty
// frame has none and is ignored.
void FakeNdiApi::freeVideo(ndi::FrameSync*, ndi::VideoFrame* frame) {
    const std::lock_guard g(lock_);
    if (frame->data) frames_.erase(frame->data);
}

void FakeNdiApi::captureAudio(ndi::FrameSync* frameSync, ndi::AudioFrame* frame, std::int32_t sampleRate,
                              std::int32_t channelCount, std::int32_t sampleCount) {
    const std::lock_guard g(lock_);
    if (!frameSyncs_.count(frameSync)) throw std::logic_error("capture on a frame-sync that is gone");
    // Recorded before the sender is looked up, so requests that get no sound are listed too.
    audioRequests_.push_back({sampleRate, channelCount, sampleCount});
    *frame = {};
    const std::string& name = receivers_.at(frameSyncs_.at(frameSync)).sender;
    const auto s = std::find_if(senders_.begin(), senders_.end(), [&](const auto& x) { return x.name == name; });
    if (s == senders_.end() || !s->sendsAudio || sampleCount <= 0) return;
    // A request for 0 channels gets the sender's own number.
    const std::int32_t channels = channelCount > 0 ? channelCount : s->nativeChannels;
    const std::int32_t plane = sampleCount * 4;
    // Channels lie one after another as planes of 4-byte floats: 1024 samples make a 4096-byte
    // plane unless the sender overrides the stride.
    const std::int32_t stride = s->channelStride.value_or(plane);
    const std::int64_t floatsPerStride = std::max<std::int64_t>(stride, 0) / 4;
    auto bytes = std::make_unique<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(std::max<std::int64_t>(channels * floatsPerStride * 4, 4)));
    auto* floats = reinterpret_cast<float*>(bytes->data());
    for (std::int64_t c = 0; c < channels; ++c) {
        // The smaller limit keeps writes inside a plane shorter than the request: a 400-byte
        // stride with 480 samples fills 100 per channel.
        for (std::int64_t i = 0; i < std::min<std::int64_t>(sampleCount, floatsPerStride); ++i) {
            // A signal continues across captures: after 480 samples the next capture starts at
            // index 480. The built-in pattern starts again at 0 each time.
            floats[c * floatsPerStride + i] = s->signal ? s->signal(c, s->samplesSent + i) : fakeSample(c, i);
        }
    }
    s->samplesSent += sampleCount;
    // The sender's own rate, whatever rate was requested; the requested one shows only in
    // audioRequests().
    frame->sampleRate = s->sampleRate;
    frame->channelCount = channels;
    frame->sampleCount = sampleCount;
    frame->channelStrideInBytes = stride;
    frame->data = floats;
    frames_[frame->data] = std::move(bytes);
}

void FakeNdiApi::freeAudio(ndi::FrameSync*, ndi::AudioFrame* frame) {
    const std::lock_guard g(lock_);
    if (frame->data) frames_.erase(frame->data);
}

// ---- Engine ----

void FakeNdiEngine::processVideoSampleBuffer(const VideoSampleBufferRef& buffer) {
    // Guards just the two buffer lists, so buffers can arrive on one thread while a test polls the
    // counts on another.
    const std::lock_guard g(bufferLock_);
    videoBuffers.push_back(buffer);
}

void FakeNdiEngine::processAudioSampleBuffer(const AudioSampleBufferRef& buffer) {
    const std::lock_guard g(bufferLock_);
    audioBuffers.push_back(buffer);
}

std::size_t FakeNdiEngine::videoBufferCount() const {
    const std::lock_guard g(bufferLock_);
    return videoBuffers.size();
}

std::size_t FakeNdiEngine::audioBufferCount() const {
    const std::lock_guard g(bufferLock_);
    return audioBuffers.size();
}

// Each update is appended whole, so a test sees how often lists were sent, repeats included.
void FakeNdiEngine::updateVideoCaptureDevices(CaptureFramework framework, std::vector<DiscoveredVideoDevice> devices) {
    if (framework != CaptureFramework::ndi) throw std::logic_error("another framework's list");
    videoDeviceLists.push_back(std::move(devices));
}

void FakeNdiEngine::updateAudioCaptureDevices(CaptureFramework framework, std::vector<DiscoveredAudioDevice> devices) {
    if (framework != CaptureFramework::ndi) throw std::logic_error("another framework's list");
    audioDeviceLists.push_back(std::move(devices));
}

// Calls are logged as text in order, for example "applyVideoCaptureDevice(true, false)".
void FakeNdiEngine::applyVideoCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    calls.push_back(fmt::format("applyVideoCaptureDevice({}, {})", applyWhenUnchanged, forceUpdate));
}

void FakeNdiEngine::applyAudioCaptureDevice(bool applyWhenUnchanged, bool forceUpdate) {
    calls.push_back(fmt::format("applyAudioCaptureDevice({}, {})", applyWhenUnchanged, forceUpdate));
}

// With stopError set, the recording goes on and the error is returned. Otherwise recording ends
// and the result is empty. The call is logged either way.
std::optional<QString> FakeNdiEngine::stopRecordingAutomatically() {
    calls.push_back("stopRecordingAutomatically");
    if (!stopError) recording = false;
    return stopError;
}

void FakeNdiEngine::reportRecordingStopFailed(const QString& error) {
    calls.push_back(fmt::format("reportRecordingStopFailed({})", error.toStdString()));
}

} // namespace kestrin::test
