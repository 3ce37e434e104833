#pragma once

// What another program on the network sees of our advertisements: avahi-browse
// against the avahi-daemon that scripts/test-services runs in the test namespace.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace kestrin::test {

struct Browsed {
    std::string interface;
    std::string name;
    std::uint16_t port = 0;
    std::map<std::string, std::string> txt;
};

// avahi-browse writes names as DNS labels: "\." and "\DDD" (decimal bytes).
std::string unescapeLabel(const std::string& text);
// Every resolved service of the type, as avahi-browse -rpt lists it.
std::vector<Browsed> browse(const std::string& type);
// How long an advertisement may take to appear or go, for spinUntil around
// browse(), which itself takes up to a second.
inline constexpr std::chrono::seconds browseTimeout{20};

} // namespace kestrin::test
