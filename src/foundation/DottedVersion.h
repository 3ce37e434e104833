#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrin {

// A version text as documents and consoles report it, read leniently: the
// text is split at its first three points; pieces that are not numbers are
// dropped and the rest move forward; a sign is dropped; missing numbers are 0.
// None when no number is left. A plain value, safe on any thread.
struct DottedVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    static std::optional<DottedVersion> reading(std::string_view text);

    // Lexicographic: major, then minor, then patch.
    friend auto operator<=>(const DottedVersion&, const DottedVersion&) = default;
};

// An optional sign and decimal digits, nothing else, as a build number is
// written; none when it does not fit 64 bits.
std::optional<std::int64_t> signedDecimalNumber(std::string_view text);

} // namespace kestrin
