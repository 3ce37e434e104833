#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::test {

// The private sound server that scripts/test-services starts: its pipe
// sources, and helpers that feed them and add or remove sources.
struct TestSoundServer {
    // The folder of the sources' fifos; empty when the server was not started.
    static std::string directory();
    static std::string fifo(const std::string& sourceName);

    // Interleaved signed 16- or 32-bit samples of sine tones, one amplitude
    // (0..1 of full scale) per channel, at 1 kHz.
    static std::vector<std::uint8_t> tone(int bytesPerSample, int channels, std::uint32_t rate, double seconds,
                                          const std::vector<double>& amplitudes);
    // Writes the bytes into the source's fifo; false when it cannot.
    static bool feed(const std::string& sourceName, const std::vector<std::uint8_t>& bytes);

    // Loads a pipe source of its own; its module index, none on failure.
    static std::optional<int> loadPipeSource(const std::string& name, const std::string& format, std::uint32_t rate,
                                             int channels);
    static bool unloadModule(int module);
};

// A pipe source of a test's own, loaded for the test's length, so that no
// other test's sound, written into a shared source at the same time, is
// mixed into what the test listens for.
class OwnPipeSource {
public:
    OwnPipeSource(const std::string& prefix, const std::string& format, std::uint32_t rate, int channels);
    ~OwnPipeSource();
    OwnPipeSource(const OwnPipeSource&) = delete;
    OwnPipeSource& operator=(const OwnPipeSource&) = delete;
    bool loaded() const { return module_.has_value(); }
    const std::string& name() const { return name_; }
    // Removes the source now, as a device unplugged; true when the server did.
    bool unload();

private:
    std::string name_;
    std::optional<int> module_;
};

// Feeds a pipe source 16-bit samples in real time, 10 ms at a time, from one
// open descriptor, so that the sound's time line runs on without a break. A
// source that stops reading never holds up the end of the test.
class PacedPipeFeed {
public:
    // sample(frame, channel): the value from -1 to 1.
    using Sample = std::function<double(std::int64_t frame, int channel)>;
    PacedPipeFeed(const std::string& source, int channels, int rate, Sample sample);
    ~PacedPipeFeed();
    PacedPipeFeed(const PacedPipeFeed&) = delete;
    PacedPipeFeed& operator=(const PacedPipeFeed&) = delete;
    bool isOpen() const { return fd_ >= 0; }

private:
    void run();
    int fd_ = -1;
    int channels_;
    int rate_;
    Sample sample_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace kestrin::test
