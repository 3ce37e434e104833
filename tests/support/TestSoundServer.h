#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

} // namespace kestrin::test
