#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrin {

// The show's document file: a zip archive of a folder's contents, named
// relative to it. Plain functions, safe on any thread.
namespace documentarchive {

// What an archive from outside may hold before it is refused.
struct Limits {
    std::uint64_t maxEntryBytes = 256ull * 1024 * 1024;
    // A show's images folder stays well below this; every later save carries it.
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
    std::uint64_t maxEntries = 10000;
    // Folder levels of one entry name.
    std::size_t maxNameDepth = 32;
};

// Zips the folder's regular files and folders (an empty folder as its own
// entry; links are left out), deflated, names in UTF-8. A file at the
// target is replaced only once the new archive is whole; on failure it is
// left as it was. The reason on failure, none on success.
std::optional<std::string> writeFolder(const std::filesystem::path& folder, const std::filesystem::path& target);

// Unpacks the archive into the folder after checking every entry: refused
// (with the reason, nothing written) for a file that is not a zip archive, an
// absolute name, a ".." component, a link or other special entry, an
// encrypted entry, two entries of one name, an entry larger than the limit,
// a total larger than the limit. An entry whose data grows past its declared
// size, or damaged data, stops the unpacking with a reason and removes what
// it had unpacked (the entries' top-level names in the folder). Files are
// created without following links.
// progress, when given, hears the bytes unpacked so far and the total, on
// the calling thread, after every chunk.
using Progress = std::function<void(std::uint64_t unpacked, std::uint64_t total)>;
std::optional<std::string> extract(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                   const Limits& limits = {}, const Progress& progress = {});

} // namespace documentarchive

} // namespace kestrin
