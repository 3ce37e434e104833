#pragma once

// A PRG console as the tests need one: datagrams laid out byte by byte from
// the console's fixed format (little-endian 32-bit fields, NUL-padded text
// fields, the cue number in hundredths), apart from the application's reader.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::test {

struct PRGConsoleDatagram {
    std::int32_t primarySecondary = 1;
    std::int32_t showNumber = 7;
    std::int32_t versionNumber = 3;
    std::uint8_t systemOptions = 0;
    std::string conditional;  // raw bytes, cut at 30
    std::string description;  // raw bytes, cut at 50
    std::int32_t cueHundredths = 100;
    std::size_t length = 143; // bytes past the layout are filler
    std::uint8_t filler = 0;  // the bytes the reader skips (12 to 53, 55 to 58, 143 on)

    std::string bytes() const;
};

} // namespace kestrin::test
