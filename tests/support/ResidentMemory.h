#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace kestrin::test {

// The bytes of this process's own memory now resident: what its code and
// files map in is left out (all of it: ProcessMemory::residentBytes).
inline std::int64_t residentAnonymousBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
    }
    return -1;
}

} // namespace kestrin::test
