#include "support/peers/PRGConsolePeer.h"

#include <algorithm>

namespace kestrin::test {

namespace {
void putLittleEndian(std::string& out, std::size_t at, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        if (at + i < out.size()) out[at + i] = static_cast<char>((raw >> (8 * i)) & 0xFF);
}
void putText(std::string& out, std::size_t at, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width && at + i < out.size(); ++i) out[at + i] = i < text.size() ? text[i] : '\0';
}
} // namespace

std::string PRGConsoleDatagram::bytes() const {
    // Laid out at full size, then cut, so a short datagram is a cut-off one.
    std::string out(std::max<std::size_t>(length, 143), static_cast<char>(filler));
    putLittleEndian(out, 0, primarySecondary);
    putLittleEndian(out, 4, showNumber);
    putLittleEndian(out, 8, versionNumber);
    out[54] = static_cast<char>(systemOptions);
    putText(out, 59, 30, conditional);
    putText(out, 89, 50, description);
    putLittleEndian(out, 139, cueHundredths);
    out.resize(length);
    return out;
}

} // namespace kestrin::test
