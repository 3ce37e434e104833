// Runs a receiver over frames whose every field comes from the input, as any
// sender on the network may send them. Each frame's data is exactly as large
// as its fields claim, so a copy past it is caught; delivered buffers must be
// no larger than the frame they came from.
#include "models/capture/ndi/NDIReceiver.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {

using namespace kestrin;

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    template <typename T>
    T take() {
        T value{};
        if (at + sizeof(T) <= size) std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    bool done() const { return at >= size; }
};

// Passes run when the fuzzer says so, one at a time.
class StepQueue final : public NDITaskQueue {
public:
    const std::string& label() const override { return label_; }
    Clock::time_point now() const override { return now_; }
    void async(std::function<void()> work) override { pending_.push_back({std::make_shared<WorkItem>(), std::move(work)}); }
    void sync(const std::function<void()>& work) override { work(); }
    std::shared_ptr<WorkItem> asyncAt(Clock::time_point, std::function<void()> work) override {
        auto item = std::make_shared<WorkItem>();
        pending_.push_back({item, std::move(work)});
        return item;
    }
    bool step() {
        now_ += std::chrono::milliseconds(17);
        while (!pending_.empty()) {
            auto next = std::move(pending_.front());
            pending_.pop_front();
            if (next.first->isCancelled()) continue;
            next.second();
            return true;
        }
        return false;
    }

private:
    std::string label_ = "fuzz";
    Clock::time_point now_{std::chrono::hours(1)};
    std::deque<std::pair<std::shared_ptr<WorkItem>, std::function<void()>>> pending_;
};

class InputApi final : public ndi::NdiApi {
public:
    explicit InputApi(Input& input) : input_(input) {}
    bool initialize() override { return true; }
    void destroy() override {}
    ndi::Finder* findCreate(const ndi::FindSettings&) override { return nullptr; }
    void findDestroy(ndi::Finder*) override {}
    const ndi::SourceRecord* findCurrentSources(ndi::Finder*, std::uint32_t* count) override {
        *count = 0;
        return nullptr;
    }
    ndi::Receiver* receiverCreate(const ndi::ReceiverSettings&) override { return reinterpret_cast<ndi::Receiver*>(1); }
    void receiverDestroy(ndi::Receiver*) override {}
    ndi::FrameSync* frameSyncCreate(ndi::Receiver*) override { return reinterpret_cast<ndi::FrameSync*>(2); }
    void frameSyncDestroy(ndi::FrameSync*) override {}

    void captureVideo(ndi::FrameSync*, ndi::VideoFrame* frame, ndi::FrameFormatType) override {
        *frame = {};
        static const std::uint32_t codes[] = {ndi::fourCC("UYVY"), ndi::fourCC("UYVA"), ndi::fourCC("BGRA"),
                                              ndi::fourCC("BGRX"), ndi::fourCC("RGBA"), ndi::fourCC("RGBX"),
                                              ndi::fourCC("NV12")};
        const auto shape = input_.take<std::uint8_t>();
        frame->xResolution = static_cast<std::int32_t>(input_.take<std::int16_t>());
        frame->yResolution = static_cast<std::int32_t>(input_.take<std::int16_t>());
        frame->fourCC = shape & 0x80 ? input_.take<std::uint32_t>() : codes[shape % 7];
        frame->frameRateN = input_.take<std::int32_t>();
        frame->frameRateD = input_.take<std::int32_t>();
        frame->frameFormatType = static_cast<ndi::FrameFormatType>(input_.take<std::uint8_t>() % 5);
        frame->lineStrideInBytes = static_cast<std::int32_t>(input_.take<std::int16_t>());
        if (shape & 0x40) return; // no data
        const std::int64_t rows = std::max<std::int32_t>(frame->yResolution, 0);
        const std::int64_t stride = std::max<std::int32_t>(frame->lineStrideInBytes, 0);
        // Larger claims come without data, which keeps each run quick.
        if (rows * stride > (1 << 18)) return;
        video_.assign(static_cast<std::size_t>(rows * stride), 0x33);
        frame->data = video_.empty() ? nullptr : video_.data();
        frameBytes_ = static_cast<std::int64_t>(video_.size());
    }
    void freeVideo(ndi::FrameSync*, ndi::VideoFrame* frame) override { *frame = {}; }

    void captureAudio(ndi::FrameSync*, ndi::AudioFrame* frame, std::int32_t, std::int32_t, std::int32_t) override {
        *frame = {};
        frame->sampleRate = input_.take<std::int32_t>();
        frame->channelCount = static_cast<std::int32_t>(input_.take<std::int8_t>());
        frame->sampleCount = static_cast<std::int32_t>(input_.take<std::int16_t>());
        frame->channelStrideInBytes = static_cast<std::int32_t>(input_.take<std::int16_t>());
        if (input_.take<std::uint8_t>() & 1) return;
        const std::int64_t channels = std::max<std::int32_t>(frame->channelCount, 0);
        const std::int64_t plane = std::max<std::int32_t>(frame->sampleCount, 0) * 4;
        const std::int64_t stride = frame->channelStrideInBytes >= 1 ? frame->channelStrideInBytes : plane;
        // A sender can claim any stride; the library hands out as much as the claims add up to.
        const std::int64_t bytes = channels == 0 ? 0 : (channels - 1) * stride + plane;
        if (bytes <= 0 || bytes > (1 << 20)) return;
        audio_.assign(static_cast<std::size_t>((bytes + 3) / 4), 0.5f);
        frame->data = audio_.data();
    }
    void freeAudio(ndi::FrameSync*, ndi::AudioFrame* frame) override { *frame = {}; }

    std::int64_t frameBytes_ = 0;

private:
    Input& input_;
    std::vector<std::uint8_t> video_;
    std::vector<float> audio_;
};

class CheckingDelegate final : public NDIReceiverDelegate {
public:
    explicit CheckingDelegate(const InputApi& api) : api_(api) {}
    void didOutputVideo(NDIReceiver&, const VideoSampleBufferRef& buffer) override {
        const auto& plane = buffer->pixelBuffer->plane(0);
        if (plane.rowBytes * plane.rows > api_.frameBytes_ || buffer->duration.value <= 0) std::abort();
    }
    void didOutputAudio(NDIReceiver&, const AudioSampleBufferRef& buffer) override {
        if (!buffer->format || buffer->buffers.size() != buffer->format->channelsPerFrame) std::abort();
    }

private:
    const InputApi& api_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Input input{data + 1, size - 1};
    auto api = std::make_shared<InputApi>(input);
    auto queue = std::make_shared<StepQueue>();
    static const char name[] = "Fuzzed sender";
    const auto observes = static_cast<NDIObserves>(data[0] % 3);
    auto receiver = NDIReceiver::make(api, queue, NDISource{name, name, {}}, {name, name}, "Fuzz", observes);
    auto delegate = std::make_shared<CheckingDelegate>(*api);
    receiver->setDelegate(delegate);
    receiver->setAudioChannelCount(data[0] / 3 % 9);
    receiver->startIfNeeded();
    for (int pass = 0; pass < 64 && !input.done() && queue->step(); ++pass) {
    }
    receiver->disconnect();
    return 0;
}
