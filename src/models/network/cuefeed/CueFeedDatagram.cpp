#include "models/network/cuefeed/CueFeedDatagram.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace kestrin::CueFeedDatagram {

const char* refusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::oversized: return "oversized";
    case Refusal::tooDeep: return "nested too deeply or too wide";
    case Refusal::notJSON: return "not JSON";
    case Refusal::wrongShape: return "wrong shape";
    }
    return "wrong shape";
}

QString cueNumberText(double cue) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), cue);
    if (error != std::errc()) return QStringLiteral("0.0");
    std::string out(buffer.data(), end);
    if (out.find_first_of(".e") != std::string::npos) {
        // An exponent form gets its fraction before the exponent.
        const auto exponent = out.find('e');
        if (exponent != std::string::npos && out.find('.') == std::string::npos) out.insert(exponent, ".0");
    } else {
        out += ".0";
    }
    return QString::fromStdString(out);
}

stored::Json parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxBytes)
        throw RefusedError(Refusal::oversized, fmt::format("{} bytes, at most {} are read", bytes.size(), maxBytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The parser takes a NUL for the end of its input, so a JSON text with a
    // NUL and anything after it would pass; a NUL belongs to no JSON text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        throw RefusedError(Refusal::notJSON, fmt::format("The data is not valid JSON: a NUL byte at offset {}", nul));
    try {
        return storedfile::parseJson(text, limits);
    } catch (const StoredFileUnreadable& error) {
        // The bounded parser refuses depth, width and value count while it reads.
        const std::string_view what = error.what();
        const bool notJSON = what.starts_with("The data is not valid JSON");
        throw RefusedError(notJSON ? Refusal::notJSON : Refusal::tooDeep, error.what());
    }
}

const stored::Json& required(const stored::Json& object, const char* key) {
    const auto* value = stored::find(object, key, /*nullIsAbsent=*/true);
    if (!value) throw StoredValueError("The key \"" + std::string(key) + "\" is missing.");
    return *value;
}

QString requiredText(const stored::Json& object, const char* key) {
    return QString::fromStdString(stored::toString(required(object, key), key));
}

} // namespace kestrin::CueFeedDatagram
