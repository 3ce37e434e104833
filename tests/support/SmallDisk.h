#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kestrin::test {

// A tmpfs of a few kilobytes mounted on a fresh folder, for tests of what a
// full disk does to stored files. The test run is inside its own mount
// namespace (scripts/test), so nothing outside sees it. Unmounted when gone.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when the mount failed; error() says why.
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Fills what is left with one file; removeFiller() frees it again.
    void fill();
    void removeFiller();

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace kestrin::test
