#include "platform/DiskSpace.h"

#include <limits>

#include <sys/statvfs.h>

namespace kestrin {

namespace {
std::optional<std::int64_t> bytes(unsigned long long blocks, unsigned long long blockSize) {
    if (blockSize == 0) {
        return std::nullopt;
    }
    constexpr auto maximum = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (blocks > maximum / blockSize) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(blocks * blockSize);
}
} // namespace

// Linux has no separate capacity "for important usage": what an unprivileged
// writer may still use is f_bavail.
DiskSpace DiskSpace::of(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return {};
    }
    return {bytes(info.f_blocks, info.f_frsize), bytes(info.f_bavail, info.f_frsize)};
}

} // namespace kestrin
