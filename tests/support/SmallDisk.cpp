/*
 * Mounts a size-limited tmpfs on a folder and can fill it, free it again or make it read-only.
 * Both constructors end in mount(), which records either success in mounted_ or the reason in
 * error_; nothing throws for a failed mount. The destructor undoes only what was done, as told by
 * mounted_ and ownsFolder_.
 */
#include "support/SmallDisk.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kestrin::test {

SmallDisk::SmallDisk(std::size_t bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-small-disk-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        error_ = std::generic_category().message(errno);
        return;
    }
    folder_ = pattern;
    ownsFolder_ = true;
    mount(bytes);
}

SmallDisk::SmallDisk(std::size_t bytes, const std::filesystem::path& folder) : folder_(folder) {
    // A folder that could not be made shows up as a failed mount, which sets error_.
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    mount(bytes);
}

void SmallDisk::mount(std::size_t bytes) {
    const std::string options = fmt::format("size={},mode=0755", bytes);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        error_ = "mount: " + std::generic_category().message(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Detaching works even while files on the disk are open, and has to come before the folder is
    // removed.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (ownsFolder_) std::filesystem::remove_all(folder_, ignored);
}

bool SmallDisk::makeReadOnly() {
    return mounted_ && ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallDisk::fill() {
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    // Only a failed write ends the loop, so the disk's size limit is what stops it.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial block.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::removeFiller() {
    std::error_code ignored;
    std::filesystem::remove(folder_ / "filler", ignored);
}

} // namespace kestrin::test
