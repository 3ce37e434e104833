#include "tamsel/Tamsel.h"

#include <algorithm>

namespace tamsel {

std::string localizedDescription(const TamselError& error) {
    return std::visit([](const auto& value) { return value.localizedDescription(); }, error);
}

namespace detail {

void trimAfterError(std::vector<BiphaseAudioDecoder::Bit>& bits, const SMPTEError& error, std::size_t frameEndIndex) {
    switch (error.kind) {
    case SMPTEError::Case::unexpectedNumberOfBitsInFrame:
        dropLeading(bits, error.bitCount);
        return;
    case SMPTEError::Case::freewheeler:
        return;
    case SMPTEError::Case::valueOutOfBounds:
    case SMPTEError::Case::unableToTranslateBitsIntoFrame:
    case SMPTEError::Case::unexpectedBitValuesInSyncWord:
        // Up to the end of the bad frame, so that it is not read again; at least 80 bits.
        if (bits.size() > 80) {
            dropLeading(bits, static_cast<std::int64_t>(std::max<std::size_t>(80, frameEndIndex)));
        } else {
            bits.clear();
        }
        return;
    }
}

bool isConstant(const std::vector<float>& samples) {
    return std::all_of(samples.begin(), samples.end(), [&](float sample) { return sample == samples.front(); });
}

} // namespace detail

} // namespace tamsel
