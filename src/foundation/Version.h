#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// A three-part version number, written "major.minor.patch".
struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;

    std::string text() const;
    // None when the text is not three decimal numbers joined by periods.
    static std::optional<Version> parse(std::string_view text);
    // The running application's version; none when the build carries none.
    static std::optional<Version> running();

    friend auto operator<=>(const Version&, const Version&) = default;
};

// The running application's build number; none when it is not a decimal integer.
std::optional<int> runningBuildNumber();

} // namespace kestrin
