#include "support/TestSoundServer.h"

#include "support/ChildProcess.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin::test {

std::string TestSoundServer::directory() {
    const char* dir = std::getenv("KESTRIN_TEST_PULSE_DIR");
    return dir ? dir : "";
}

std::string TestSoundServer::fifo(const std::string& sourceName) { return directory() + "/" + sourceName + ".fifo"; }

std::vector<std::uint8_t> TestSoundServer::tone(int bytesPerSample, int channels, std::uint32_t rate, double seconds,
                                               const std::vector<double>& amplitudes) {
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * rate));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(frames * channels * bytesPerSample));
    const double fullScale = bytesPerSample == 2 ? 32767.0 : 2147483647.0;
    for (std::int64_t f = 0; f < frames; ++f) {
        const double phase = std::sin(2 * std::numbers::pi * 1000.0 * double(f) / double(rate));
        for (int c = 0; c < channels; ++c) {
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
    const auto result = runProgram({"pactl", "load-module", "module-pipe-source", "source_name=" + name,
                                    "file=" + fifo(name), "format=" + format, "rate=" + std::to_string(rate),
                                    "channels=" + std::to_string(channels)});
    if (result.exitCode != 0)
        return std::nullopt;
    int module = -1;
    const auto& text = result.output;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), module);
    if (parsed.ec != std::errc() || module < 0)
        return std::nullopt;
    return module;
}

bool TestSoundServer::unloadModule(int module) {
    return runProgram({"pactl", "unload-module", std::to_string(module)}).exitCode == 0;
}

OwnPipeSource::OwnPipeSource(const std::string& prefix, const std::string& format, std::uint32_t rate, int channels)
    : name_(prefix + "_" + std::to_string(::getpid())),
      module_(TestSoundServer::loadPipeSource(name_, format, rate, channels)) {}

OwnPipeSource::~OwnPipeSource() {
    if (module_) TestSoundServer::unloadModule(*module_);
}

} // namespace kestrin::test
