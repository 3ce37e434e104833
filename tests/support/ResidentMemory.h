#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace kestrin::test {

// The bytes of this process now resident.
inline std::int64_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The bytes of this process's own memory now resident: what its code and
// files map in is left out.
inline std::int64_t residentAnonymousBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0) return std::stoll(line.substr(8)) * 1024;
    }
    return -1;
}

} // namespace kestrin::test
