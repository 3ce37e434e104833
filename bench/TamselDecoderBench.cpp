// The linear-timecode decoder against libltc's on the same signals with white
// noise from -3 to 20 dB SNR: frames read correctly, wrong timecodes, and the
// audio seconds each decodes per second of CPU. A wrong timecode from the
// decoder fails its run. For pairs in turn, several rounds:
//   bench_TamselDecoderBench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                            --benchmark_report_aggregates_only=true
#include "tamsel/ManualFreewheelScheduler.h"
#include "tamsel/Tamsel.h"

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// At 48000 Hz and 25 fps a timecode frame spans 1920 samples, so a 480-sample buffer carries a
// quarter of one and the decoders must join frames across buffers. Ten seconds make 250 frames.
constexpr double sampleRate = 48000;
constexpr double fps = 25;
constexpr int seconds = 10;
constexpr std::size_t bufferSize = 480; // 10 ms, as the sound server delivers
constexpr float amplitude = 0.5f;

using Time = std::tuple<int, int, int, int>;

// The rate type Tamsel is instantiated with. A count other than 24, 25 or 30, such as 29, is
// stored as 0, which marks the rate invalid; framesPerSecond then answers 1.0, so a division by it
// stays defined.
struct Rate {
    std::uint8_t count = 0;
    bool drop = false;
    Rate() = default;
    Rate(std::uint8_t framesPerSecond, bool dropFrame)
        : count(framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 30 ? framesPerSecond : 0), drop(dropFrame) {}
    std::uint8_t rateCode() const { return count; }
    double framesPerSecond() const { return count == 0 ? 1.0 : count; }
    bool isInvalid() const { return count == 0; }
};

struct Signal {
    std::vector<float> samples;
    std::set<Time> frames;
};

Signal noisySignal(double snrDecibels) {
    LTCEncoder* encoder = ltc_encoder_create(sampleRate, fps, LTC_TV_625_50, 0);
    // 0 dBFS is libltc's full level: samples swing around 128 by up to 127, which the scaling
    // below turns into at most 0.5 either way.
    ltc_encoder_set_volume(encoder, 0.0);
    SMPTETimecode time{};
    std::strcpy(time.timezone, "+0000");
    time.hours = 10;
    ltc_encoder_set_timecode(encoder, &time);
    Signal signal;
    for (int i = 0; i < seconds * static_cast<int>(fps); ++i) {
        // Read back before encoding and advanced after it, so the set holds exactly the encoded
        // codes, 10:00:00:00 to 10:00:09:24.
        ltc_encoder_get_timecode(encoder, &time);
        signal.frames.insert({time.hours, time.mins, time.secs, time.frame});
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t* buffer = nullptr;
        // The final 1 flushes the encoder's buffer, so no samples are taken twice. The memory
        // stays the encoder's own, hence the copy before the next encode.
        const int size = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
        for (int s = 0; s < size; ++s) {
            signal.samples.push_back((static_cast<float>(buffer[s]) - 128.0f) / 127.0f * amplitude);
        }
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    // The code is near a square wave: its power is about the amplitude squared.
    std::mt19937 random(1234);
    // The deviation is 0.5 at 0 dB, 0.05 at 20 dB and about 0.71 at -3 dB. With the fixed seed,
    // the levels share one noise pattern, differently scaled.
    std::normal_distribution<float> noise(0.0f, amplitude / static_cast<float>(std::pow(10.0, snrDecibels / 20.0)));
    for (float& sample : signal.samples) {
        sample += noise(random);
    }
    return signal;
}

// Built on first request and kept, so both decoders hear identical samples. std::map keeps
// references to its elements valid through later inserts.
const Signal& signalFor(double snr) {
    static std::map<double, Signal> signals;
    auto found = signals.find(snr);
    if (found == signals.end()) {
        found = signals.emplace(snr, noisySignal(snr)).first;
    }
    return found->second;
}

// Right means the code occurs anywhere in the signal: its position is not checked, and a code
// reported twice counts twice.
struct Tally {
    std::int64_t right = 0;
    std::int64_t wrong = 0;
    void count(const Signal& signal, Time time) { ++(signal.frames.count(time) ? right : wrong); }
};

// Holds references, so signal and tally must outlive it. Decode errors are dropped here; lost
// frames show as "frames" falling below "encoded".
class Counter final : public tamsel::TamselDelegate<Rate> {
public:
    Counter(const Signal& signal, Tally& tally) : signal_(signal), tally_(tally) {}
    void receiveTimecode(const tamsel::LinearTimecodeFrame& frame, const Rate&) override {
        tally_.count(signal_, {frame.hours, frame.minutes, frame.seconds, frame.frame});
    }
    void receiveDecodeError(const tamsel::TamselError&) override {}

private:
    const Signal& signal_;
    Tally& tally_;
};

void report(benchmark::State& state, const Tally& tally, std::int64_t runs) {
    state.counters["frames"] = static_cast<double>(tally.right) / static_cast<double>(runs);
    state.counters["wrong"] = static_cast<double>(tally.wrong) / static_cast<double>(runs);
    state.counters["encoded"] = seconds * fps;
    // Audio seconds decoded per second of CPU.
    state.counters["audio_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Tamsel(benchmark::State& state) {
    const Signal& signal = signalFor(static_cast<double>(state.range(0)));
    tamsel::AudioStreamDescription description;
    description.sampleRate = sampleRate;
    description.formatFlags = tamsel::AudioStreamDescription::isFloat | tamsel::AudioStreamDescription::isPacked;
    description.bytesPerFrame = 4;
    description.bytesPerPacket = 4;
    description.channelsPerFrame = 1;
    description.bitsPerChannel = 32;
    Tally tally;
    std::int64_t runs = 0;
    for (auto _ : state) {
        // Freewheeling is off and the clock stands still: the decoder alone is measured.
        tamsel::Tamsel<Rate> decoder(std::make_shared<tamsel::ManualFreewheelScheduler>());
        // The local pointer keeps the counter alive until the last buffer is processed. Decoder
        // and counter are new in each iteration, so no decoding state carries over.
        auto counter = std::make_shared<Counter>(signal, tally);
        decoder.setDelegate(counter);
        for (std::size_t start = 0; start < signal.samples.size(); start += bufferSize) {
            const std::size_t count = std::min(bufferSize, signal.samples.size() - start);
            tamsel::AudioSampleBuffer buffer;
            buffer.format = description;
            // Points into the cached samples without a copy; 480 floats are 1920 bytes.
            buffer.buffers.emplace_back(reinterpret_cast<const std::byte*>(signal.samples.data() + start), count * 4);
            decoder.processSampleBuffer(buffer);
        }
        ++runs;
    }
    report(state, tally, runs);
    // Only this decoder fails on a wrong code; libltc's are just counted.
    if (tally.wrong > 0) state.SkipWithError("the decoder read a wrong timecode");
}

void BM_Libltc(benchmark::State& state) {
    const Signal& signal = signalFor(static_cast<double>(state.range(0)));
    Tally tally;
    std::int64_t runs = 0;
    std::vector<float> chunk(bufferSize);
    for (auto _ : state) {
        // 1920 samples per frame is the starting speed, which libltc then tracks itself; 32 is the
        // length of its queue of decoded frames.
        LTCDecoder* decoder = ltc_decoder_create(static_cast<int>(sampleRate / fps), 32);
        for (std::size_t start = 0; start < signal.samples.size(); start += bufferSize) {
            const std::size_t count = std::min(bufferSize, signal.samples.size() - start);
            // libltc scales the samples it is given in place.
            chunk.assign(signal.samples.begin() + static_cast<std::ptrdiff_t>(start),
                         signal.samples.begin() + static_cast<std::ptrdiff_t>(start + count));
            ltc_decoder_write_float(decoder, chunk.data(), count, static_cast<ltc_off_t>(start));
            LTCFrameExt frame;
            // Emptied after each write, so decoded frames do not pile up in the queue and get
            // lost.
            while (ltc_decoder_read(decoder, &frame) != 0) {
                SMPTETimecode time;
                ltc_frame_to_time(&time, &frame.ltc, 0);
                tally.count(signal, {time.hours, time.mins, time.secs, time.frame});
            }
        }
        ltc_decoder_free(decoder);
        ++runs;
    }
    report(state, tally, runs);
}

// Applied to both benchmarks, so their rows compare level by level. Arg takes integers, hence
// whole decibels.
void snrs(benchmark::internal::Benchmark* bench) {
    for (int snr : {-3, 0, 3, 6, 10, 20}) {
        bench->Arg(snr);
    }
    bench->ArgName("snr_dB")->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Tamsel)->Apply(snrs);
BENCHMARK(BM_Libltc)->Apply(snrs);
BENCHMARK_MAIN();
