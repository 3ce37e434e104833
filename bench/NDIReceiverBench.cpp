// Cost of one receiver pass: the frame copied once into a pooled buffer (and
// the audio planes copied), against a bare memcpy of the same bytes. A pass
// must stay far below a frame's time (16.7 ms at 60 fps).
#include "models/capture/ndi/NDIReceiver.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

using namespace kestrin;

// Runs one scheduled pass per call.
class StepQueue final : public NDITaskQueue {
public:
    const std::string& label() const override { return label_; }
    Clock::time_point now() const override { return now_; }
    void async(std::function<void()> work) override { pending_.push_back(std::move(work)); }
    // Runs at once in the caller, ahead of whatever is pending; only async and asyncAt work waits
    // for step.
    void sync(const std::function<void()>& work) override { work(); }
    // The due time is ignored: the work joins the same line as async work and runs at its turn in
    // step, so no real waiting enters the measurement. The returned item is not tied to the queued
    // work.
    std::shared_ptr<WorkItem> asyncAt(Clock::time_point, std::function<void()> work) override {
        pending_.push_back(std::move(work));
        return std::make_shared<WorkItem>();
    }
    // Moves the clock on by about one frame at 60 fps, then runs the oldest pending work.
    // Something must be pending, so each pass has to schedule its successor. The work is taken out
    // of the deque before it runs, because it may add to the deque itself.
    void step() {
        now_ += std::chrono::milliseconds(16);
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
    }

private:
    std::string label_ = "bench";
    Clock::time_point now_{std::chrono::hours(1)};
    std::deque<std::function<void()>> pending_;
};

// One sender at 60 fps with a fixed frame and 48 kHz planar audio.
class FixedApi final : public ndi::NdiApi {
public:
    // UYVY takes 2 bytes a pixel, any other code 4: a 1920x1080 UYVY frame has a stride of 3840
    // and 4,147,200 bytes. The sound is 800 samples per channel, one frame's worth at 48 kHz and
    // 60 fps.
    FixedApi(std::int32_t width, std::int32_t height, std::uint32_t code, std::int32_t channels)
        : width_(width), height_(height), code_(code), channels_(channels),
          stride_(width * (code == ndi::fourCC("UYVY") ? 2 : 4)),
          pixels_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0x40),
          samples_(static_cast<std::size_t>(channels) * 800, 0.25f) {}
    bool initialize() override { return true; }
    void destroy() override {}
    ndi::Finder* findCreate(const ndi::FindSettings&) override { return nullptr; }
    void findDestroy(ndi::Finder*) override {}
    const ndi::SourceRecord* findCurrentSources(ndi::Finder*, std::uint32_t* count) override {
        *count = 0;
        return nullptr;
    }
    // A non-null token that is never dereferenced: the methods here ignore their handles, they
    // only have to look like a successful creation.
    ndi::Receiver* receiverCreate(const ndi::ReceiverSettings&) override { return reinterpret_cast<ndi::Receiver*>(1); }
    void receiverDestroy(ndi::Receiver*) override {}
    ndi::FrameSync* frameSyncCreate(ndi::Receiver*) override { return reinterpret_cast<ndi::FrameSync*>(2); }
    void frameSyncDestroy(ndi::FrameSync*) override {}
    // Hands out a pointer to the one stored picture without copying it, so the copying that is
    // measured is the receiver's own. The memory belongs to this object, which is why freeVideo
    // has nothing to do.
    void captureVideo(ndi::FrameSync*, ndi::VideoFrame* frame, ndi::FrameFormatType) override {
        *frame = {width_, height_, code_, 60, 1, ndi::FrameFormatType::progressive, pixels_.data(), stride_};
    }
    void freeVideo(ndi::FrameSync*, ndi::VideoFrame*) override {}
    // Gives the n samples asked for but the channel count from the constructor. Planes lie n * 4
    // bytes apart, one float per sample; n may be at most 800, the length stored per channel.
    void captureAudio(ndi::FrameSync*, ndi::AudioFrame* frame, std::int32_t rate, std::int32_t, std::int32_t n) override {
        *frame = {rate, channels_, n, samples_.data(), n * 4};
    }
    void freeAudio(ndi::FrameSync*, ndi::AudioFrame*) override {}
    std::size_t frameBytes() const { return pixels_.size(); }
    const std::uint8_t* pixels() const { return pixels_.data(); }

private:
    std::int32_t width_, height_;
    std::uint32_t code_;
    std::int32_t channels_;
    // Must stay declared before pixels_: members are initialized in declaration order, and the
    // size of pixels_ is computed from the stride.
    std::int32_t stride_;
    std::vector<std::uint8_t> pixels_;
    std::vector<float> samples_;
};

// Keeps no reference to what it receives, so no buffer is held beyond the call. DoNotOptimize
// makes the compiler treat the results as used.
class DroppingDelegate final : public NDIReceiverDelegate {
public:
    void didOutputVideo(NDIReceiver&, const VideoSampleBufferRef& b) override {
        benchmark::DoNotOptimize(b->pixelBuffer->plane(0).data);
    }
    void didOutputAudio(NDIReceiver&, const AudioSampleBufferRef& b) override { benchmark::DoNotOptimize(b.get()); }
};

// The delegate and channel count are set before startIfNeeded, which has to leave work in the
// queue for the first step. All of this setup lies outside the timed loop, where one iteration is
// one step.
void pass(benchmark::State& state, std::uint32_t code, NDIObserves observes) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    const auto channels = static_cast<std::int32_t>(state.range(2));
    auto api = std::make_shared<FixedApi>(width, height, code, channels);
    auto queue = std::make_shared<StepQueue>();
    const ndi::SourceRecord record{"Bench", "192.0.2.1:1"};
    auto receiver = NDIReceiver::make(api, queue, NDISource{"Bench", "Bench", {}}, record, "Bench", observes);
    auto delegate = std::make_shared<DroppingDelegate>();
    receiver->setDelegate(delegate);
    receiver->setAudioChannelCount(channels);
    receiver->startIfNeeded();
    for (auto _ : state) queue->step();
    // Throughput counts picture bytes only, so it can be compared with BM_Memcpy; an audio-only
    // pass reports zero.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(observes == NDIObserves::audio ? 0 : api->frameBytes()));
    receiver->disconnect();
}

void BM_PassUYVY(benchmark::State& state) { pass(state, ndi::fourCC("UYVY"), NDIObserves::audioVideo); }
void BM_PassBGRA(benchmark::State& state) { pass(state, ndi::fourCC("BGRA"), NDIObserves::audioVideo); }
void BM_PassAudioOnly(benchmark::State& state) { pass(state, ndi::fourCC("UYVY"), NDIObserves::audio); }

// The floor: the same frame bytes copied once.
void BM_Memcpy(benchmark::State& state) {
    // The third argument is bytes per pixel here, not channels as in the passes: 1920 * 1080 * 2
    // gives the 4,147,200 bytes of a UYVY frame, and 4 gives the size of a BGRA frame.
    const auto bytes = static_cast<std::size_t>(state.range(0) * state.range(1) * state.range(2));
    std::vector<std::uint8_t> from(bytes, 0x40), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_PassUYVY)->Args({1920, 1080, 2})->Args({3840, 2160, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassBGRA)->Args({1920, 1080, 2})->Args({3840, 2160, 2})->Unit(benchmark::kMicrosecond);
// The picture is only 2x2 because these passes are about sound; the channel count is what varies.
BENCHMARK(BM_PassAudioOnly)->Args({2, 2, 2})->Args({2, 2, 16})->Args({2, 2, 64})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Args({1920, 1080, 2})->Args({3840, 2160, 2})->Args({1920, 1080, 4})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
