// Opens arbitrary bytes as a sealed container: only the typed errors may come
// out, in the order the header is checked, and anything that opens is exactly
// 96 bytes shorter. Small inputs are also sealed, damaged in one byte chosen
// by the input, and must then be refused with the error of the damaged field
// (or open unchanged, for the reserved byte).
#include "sealmere/Waveform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <algorithm>

namespace {

using sealmere::ByteView;
using sealmere::Waveform;
using sealmere::WaveformError;
using Case = WaveformError::Case;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The error the header alone calls for; none when the header is good.
std::optional<WaveformError> headerError(ByteView bytes) {
    if (bytes.size() < sealmere::WaveformParameters::headerSize) {
        return WaveformError::truncatedData();
    }
    if (!Waveform::isSealed(bytes)) {
        return WaveformError::invalidSignature();
    }
    if (bytes[4] != 1) {
        return WaveformError::unsupportedFormat(bytes[4]);
    }
    if (bytes[5] != 1) {
        return WaveformError::unsupportedAlgorithm(bytes[5]);
    }
    if (bytes[6] != 1) {
        return WaveformError::unknownGeneration(bytes[6]);
    }
    return std::nullopt;
}

void openAsGiven(ByteView bytes) {
    const auto expected = headerError(bytes);
    try {
        const auto info = Waveform::info(bytes);
        require(bytes.size() >= 68 && Waveform::isSealed(bytes));
        require(info.contentSize == bytes.size() - 68 && info.wrappedKeySize == 60);
        require(info.formatVersion == bytes[4] && info.algorithm == bytes[5] && info.generation == bytes[6]);
    } catch (const WaveformError& error) {
        require(expected && error == *expected);
    }
    try {
        const auto plain = Waveform::open(bytes);
        require(!expected && plain.size() + 96 == bytes.size());
    } catch (const WaveformError& error) {
        require(expected ? error == *expected : error.errorCase() == Case::normalizationFailed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    openAsGiven(bytes);
    if (size == 0 || size > 4096) {
        return 0;
    }
    const ByteView plain = bytes.subspan(1);
    auto sealed = Waveform::seal(plain);
    require(sealed.size() == plain.size() + 96);
    const auto opened = Waveform::open(sealed);
    require(std::equal(plain.begin(), plain.end(), opened.begin(), opened.end()));
    const std::size_t at = (std::size_t{data[0]} * 131 + size) % sealed.size();
    sealed[at] ^= static_cast<std::uint8_t>(1 + data[size - 1] % 255);
    try {
        const auto damaged = Waveform::open(sealed);
        require(at == 7 && std::equal(plain.begin(), plain.end(), damaged.begin(), damaged.end()));
    } catch (const WaveformError& error) {
        require(at != 7);
        const auto header = headerError(sealed);
        require(header ? error == *header : error.errorCase() == Case::normalizationFailed);
    }
    return 0;
}
