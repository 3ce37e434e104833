#include "foundation/Version.h"

#include "BuildInfo.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

namespace kestrin {

std::string Version::text() const { return fmt::format("{}.{}.{}", major, minor, patch); }

std::optional<Version> Version::parse(std::string_view text) {
    int parts[3] = {0, 0, 0};
    std::size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        const std::size_t end = index < 2 ? text.find('.', position) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view part = text.substr(position, end - position);
        if (part.empty() || part.front() == '-' || part.front() == '+') {
            return std::nullopt;
        }
        const auto result = std::from_chars(part.data(), part.data() + part.size(), parts[index]);
        if (result.ec != std::errc() || result.ptr != part.data() + part.size()) {
            return std::nullopt;
        }
        position = end + 1;
    }
    return Version{parts[0], parts[1], parts[2]};
}

std::optional<Version> Version::running() { return parse(buildinfo::shortVersion); }

std::optional<int> runningBuildNumber() {
    const char* text = buildinfo::buildNumber;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto result = std::from_chars(text, end, value);
    if (text == end || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace kestrin
