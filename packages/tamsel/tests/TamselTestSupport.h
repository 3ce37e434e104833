#pragma once
// Signals from libltc's encoder, sample layouts, a frame-rate type, a
// recording delegate and a hand-driven freewheeler clock for the tests.

#include "tamsel/ManualFreewheelScheduler.h"
#include "tamsel/Tamsel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::test {

// Stands in for the application's frame rate: 24, 25 and 30 are known.
struct TestRate {
    std::uint8_t count = 0;
    bool drop = false;
    TestRate() = default;
    TestRate(std::uint8_t framesPerSecondCount, bool dropFrame)
        : count(framesPerSecondCount == 24 || framesPerSecondCount == 25 || framesPerSecondCount == 30 ? framesPerSecondCount : 0),
          drop(count == 30 && dropFrame) {}
    std::uint8_t rateCode() const { return count; }
    double framesPerSecond() const { return count == 0 ? 1.0 : drop ? 29.97 : static_cast<double>(count); }
    bool isInvalid() const { return count == 0; }
    friend bool operator==(const TestRate&, const TestRate&) = default;
};

struct Timecode {
    int hours = 0, minutes = 0, seconds = 0, frame = 0;
    friend bool operator==(const Timecode&, const Timecode&) = default;
    friend bool operator<(const Timecode& a, const Timecode& b) {
        return std::tie(a.hours, a.minutes, a.seconds, a.frame) < std::tie(b.hours, b.minutes, b.seconds, b.frame);
    }
};
std::string toString(const Timecode& timecode);
Timecode timecodeOf(const LinearTimecodeFrame& frame);

// One LTC signal from libltc's encoder, as Float samples of -amplitude ... +amplitude.
struct LtcSignal {
    std::vector<float> samples;
    std::vector<Timecode> frames; // in the order encoded
};
// `fps` 29.97 encodes drop-frame timecode.
LtcSignal ltcSignal(double sampleRate, double fps, Timecode start, int frameCount, float amplitude = 0.5f);
// The listed frames in a row from one encoder, so the signal runs on unbroken
// (fields are encoded as given, also out of range).
LtcSignal ltcFrames(double sampleRate, double fps, const std::vector<Timecode>& frames, float amplitude = 0.5f);
// The 80 bits libltc puts on the wire for a time, in the order sent.
std::vector<BiphaseAudioDecoder::Bit> ltcBits(Timecode time, bool dropFrame = false);
// Appends `more` to `signal`.
void append(LtcSignal& signal, const LtcSignal& more);
// `seconds` of silence.
void appendSilence(LtcSignal& signal, double sampleRate, double seconds);

// A sample layout and the bytes of samples in it.
struct Layout {
    std::string name;
    std::uint32_t flags = 0;
    std::uint32_t bytesPerSample = 2;
    std::uint32_t bitsPerChannel = 16;
    std::uint32_t channels = 1;
    std::uint32_t channel = 0; // the one carrying the signal; the others carry a tone
};
AudioStreamDescription describe(const Layout& layout, double sampleRate);
// Bytes per buffer: one when interleaved, one per channel when not.
std::vector<std::vector<std::byte>> encode(const Layout& layout, const std::vector<float>& samples);

// A sample buffer over bytes the caller keeps.
AudioSampleBuffer sampleBuffer(const AudioStreamDescription& description,
                               const std::vector<std::vector<std::byte>>& buffers);

// Feeds `samples` to the decoder in buffers of `bufferSize` samples; with a
// clock, moves it on by each buffer's duration before handing the buffer over,
// as a live input delivers.
void feed(Tamsel<TestRate>& decoder, const Layout& layout, double sampleRate, const std::vector<float>& samples,
          std::size_t bufferSize, ManualFreewheelScheduler* clock = nullptr);

// libltc's reading of the same samples.
std::vector<Timecode> libltcDecode(const std::vector<float>& samples, double sampleRate, double fps);

class RecordingDelegate final : public TamselDelegate<TestRate> {
public:
    struct Received {
        LinearTimecodeFrame frame;
        TestRate rate;
    };
    void receiveTimecode(const LinearTimecodeFrame& frame, const TestRate& rate) override;
    void receiveDecodeError(const TamselError& error) override;

    std::vector<Received> frames() const;
    std::vector<std::string> errors() const;
    std::vector<TamselError> errorValues() const;
    // Frames and errors in the order they came, for failure messages.
    std::string log() const;
    // Waits until at least `count` frames have arrived.
    bool waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Received> frames_;
    std::vector<TamselError> errors_;
    std::string log_;
};

using ManualScheduler = ManualFreewheelScheduler;

} // namespace tamsel::test
