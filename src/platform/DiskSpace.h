#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrin {

// The size of the file system that holds a path, and what an unprivileged
// writer may still put on it (statvfs). A plain value: any thread; reading it
// may block on a slow disk, so not on the main thread.
struct DiskSpace {
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> free;

    // Both absent when the file system cannot be read; a figure beyond
    // int64 is cut to its largest value.
    static DiskSpace of(const std::filesystem::path& path);
};

} // namespace kestrin
