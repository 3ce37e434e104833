#include "foundation/DottedVersion.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

namespace kestrin {

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<std::int64_t> signedDecimalNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = !text.empty() && (text.front() == '-' || text.front() == '+') ? text.substr(1) : text;
    if (!allDigits(digits)) {
        return std::nullopt;
    }
    // from_chars reads a minus but no plus; start at the minus when there is one.
    const char* begin = negative ? text.data() : digits.data();
    const char* end = text.data() + text.size();
    std::int64_t value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

namespace {

// The absolute value of a piece; none when it is not a number or has no
// absolute value in 64 bits (the most negative one).
std::optional<std::int64_t> versionNumber(std::string_view piece) {
    const auto value = signedDecimalNumber(piece);
    if (!value || *value == INT64_MIN) {
        return std::nullopt;
    }
    return *value < 0 ? -*value : *value;
}

} // namespace

std::optional<DottedVersion> DottedVersion::reading(std::string_view text) {
    // At most three splits: a fourth piece keeps any further points.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (pieces.size() < 3) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            break;
        }
        pieces.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    pieces.push_back(text.substr(start));

    std::vector<std::int64_t> numbers;
    for (const auto piece : pieces) {
        if (const auto number = versionNumber(piece)) {
            numbers.push_back(*number);
        }
    }
    if (numbers.empty()) {
        return std::nullopt;
    }
    numbers.resize(std::max<std::size_t>(numbers.size(), 3), 0);
    return DottedVersion{numbers[0], numbers[1], numbers[2]};
}

} // namespace kestrin
