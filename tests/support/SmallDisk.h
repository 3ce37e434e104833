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
    // Mounted over an existing folder (made when missing), hiding what it holds.
    SmallDisk(std::size_t bytes, const std::filesystem::path& folder);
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
    // Remounts it read-only.
    bool makeReadOnly();

private:
    void mount(std::size_t bytes);

    std::filesystem::path folder_;
    bool ownsFolder_ = false;
    bool mounted_ = false;
    std::string error_;
};

} // namespace kestrin::test
