/*
 * Lets tests play known audio into a sound server through fifos. loadPipeSource() has pactl create
 * a source that reads a named fifo, and OwnPipeSource ties such a source to an object's lifetime.
 * Samples then go in either at once, with tone() and feed(), or in real time from the thread of a
 * PacedPipeFeed. Source and feeder meet only through the path fifo() derives from the source name,
 * so the source has to be loaded before anything is fed.
 */
#include "support/TestSoundServer.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kestrin::test {

std::string TestSoundServer::directory() {
    // When the variable is unset the directory is an empty string, not an error.
    const char* dir = std::getenv("KESTRIN_TEST_PULSE_DIR");
    return dir ? dir : "";
}

std::string TestSoundServer::fifo(const std::string& sourceName) { return directory() + "/" + sourceName + ".fifo"; }

std::vector<std::uint8_t> TestSoundServer::tone(int bytesPerSample, int channels, std::uint32_t rate, double seconds,
                                               const std::vector<double>& amplitudes) {
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * rate));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(frames * channels * bytesPerSample));
    // Two bytes mean 16-bit samples; any other size is scaled as 32-bit.
    const double fullScale = bytesPerSample == 2 ? 32767.0 : 2147483647.0;
    for (std::int64_t f = 0; f < frames; ++f) {
        const double phase = std::sin(2 * std::numbers::pi * 1000.0 * double(f) / double(rate));
        for (int c = 0; c < channels; ++c) {
            // amplitudes needs an entry for each channel. At 48000 Hz the 1 kHz tone repeats every
            // 48 frames, so frame 12 at amplitude 1.0 is 32767, stored low byte first as FF 7F.
            const auto value = static_cast<std::int64_t>(std::llround(phase * amplitudes[std::size_t(c)] * fullScale));
            for (int b = 0; b < bytesPerSample; ++b)
                bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> (8 * b)) & 0xff));
        }
    }
    return bytes;
}

bool TestSoundServer::feed(const std::string& sourceName, const std::vector<std::uint8_t>& bytes) {
    // The server holds the fifo open for reading, so this does not wait.
    const int fd = ::open(fifo(sourceName).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the data, and it blocks while the fifo is full, so a long
        // feed lasts until the server has read most of it.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

std::optional<int> TestSoundServer::loadPipeSource(const std::string& name, const std::string& format,
                                                   std::uint32_t rate, int channels) {
    const std::vector<std::string> command{"pactl", "load-module", "module-pipe-source", "source_name=" + name,
                                           "file=" + fifo(name), "format=" + format, "rate=" + std::to_string(rate),
                                           "channels=" + std::to_string(channels)};
    // A server busy with the suite's other programs may refuse a client for a moment.
    auto result = runProgram(command);
    // Up to three more tries, after 200, 400 and 600 ms, so a lasting failure costs at least 1.2
    // seconds.
    for (int attempt = 1; attempt < 4 && result.exitCode != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
        result = runProgram(command);
    }
    if (result.exitCode != 0)
        return std::nullopt;
    int module = -1;
    const auto& text = result.output;
    // On success pactl prints the new module's index. Parsing stops at the first non-digit, so a
    // trailing newline does no harm.
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), module);
    if (parsed.ec != std::errc() || module < 0)
        return std::nullopt;
    return module;
}

bool TestSoundServer::unloadModule(int module) {
    return runProgram({"pactl", "unload-module", std::to_string(module)}).exitCode == 0;
}

// The process id keeps programs running side by side from claiming the same source and fifo.
// Members initialise in declaration order, so name_ has to stay declared before module_, which
// uses it.
OwnPipeSource::OwnPipeSource(const std::string& prefix, const std::string& format, std::uint32_t rate, int channels)
    : name_(prefix + "_" + std::to_string(::getpid())),
      module_(TestSoundServer::loadPipeSource(name_, format, rate, channels)) {}

OwnPipeSource::~OwnPipeSource() {
    unload();
}

bool OwnPipeSource::unload() {
    // Emptying module_ first makes a second call return false without running pactl, so the
    // destructor does nothing after an explicit unload().
    const auto module = std::exchange(module_, std::nullopt);
    return module && TestSoundServer::unloadModule(*module);
}

PacedPipeFeed::PacedPipeFeed(const std::string& source, int channels, int rate, Sample sample)
    : channels_(channels), rate_(rate), sample_(std::move(sample)) {
    // Non-blocking, so the open fails at once when nothing reads the fifo, and a full fifo cannot
    // hold the thread past a stop request. Without a descriptor no thread starts.
    fd_ = ::open(TestSoundServer::fifo(source).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) thread_ = std::thread([this] { run(); });
}

PacedPipeFeed::~PacedPipeFeed() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void PacedPipeFeed::run() {
    // Each pass sends 10 ms of sound: 480 frames at 48000 Hz.
    const int chunk = rate_ / 100;
    std::int64_t frame = 0;
    auto due = std::chrono::steady_clock::now();
    std::vector<std::int16_t> samples(std::size_t(chunk * channels_));
    while (!stop_) {
        for (int f = 0; f < chunk; ++f) {
            for (int c = 0; c < channels_; ++c) {
                // sample_ runs on this thread, with a frame number that keeps counting across
                // chunks. The clamp keeps the product within 16 bits.
                const double v = std::clamp(sample_(frame + f, c), -1.0, 1.0);
                samples[std::size_t(f * channels_ + c)] = std::int16_t(std::lround(v * 32767));
            }
        }
        const auto* bytes = reinterpret_cast<const char*>(samples.data());
        std::size_t left = samples.size() * sizeof(std::int16_t);
        while (left > 0 && !stop_) {
            pollfd ready{fd_, POLLOUT, 0};
            // The timeout makes the loop look at stop_ again even if the server has stopped
            // reading, which bounds the destructor's wait.
            if (::poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = ::write(fd_, bytes, left);
            if (n < 0 && errno == EAGAIN) continue;
            // Any other write failure ends the feed for good; the destructor still joins the
            // thread and closes fd_.
            if (n <= 0) return;
            bytes += n;
            left -= std::size_t(n);
        }
        frame += chunk;
        // Deadlines advance from the previous deadline, not from now, so sleep errors do not add
        // up. After a delay the sleep returns at once until the feed has caught up.
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
    }
}

} // namespace kestrin::test
