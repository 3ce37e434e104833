#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kestrin {

// This process's memory as the kernel reports it. Stateless: any thread.
class ProcessMemory {
public:
    ProcessMemory() = delete;

    // Resident memory in bytes: "Rss" of smaps_rollup; absent when the file
    // cannot be read or holds no such figure.
    static std::optional<std::int64_t> residentBytes(const QString& smapsRollup = "/proc/self/smaps_rollup");
};

} // namespace kestrin
