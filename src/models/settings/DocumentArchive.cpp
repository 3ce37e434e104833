/*
 * Packs a folder into a zip archive and unpacks one again within given limits. Both directions
 * return nothing on success and the reason as text on failure. extract reads the whole directory
 * of the archive first and refuses it for a single bad entry; only then does unpack write files,
 * holding each entry to the size checked before. When unpacking fails, extract removes the
 * top-level names of the archive from the folder.
 */
#include "models/settings/DocumentArchive.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>
#include <system_error>
#include <vector>

namespace kestrin::documentarchive {

namespace fs = std::filesystem;

namespace {

// Discarding closes the archive without writing changes, so every early return in writeFolder
// leaves the target file as it was.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string errorText(zip_t* archive) { return zip_strerror(archive); }

std::string openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before the object is released.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// A relative name of plain components; folders end in "/".
bool safeName(std::string_view name) {
    // Names that are empty, absolute or hold a backslash are refused at once. The loop then looks
    // at each part: "show/media/a.wav" passes, while "show/../a.wav" fails at its second part.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    std::string_view rest = name;
    if (rest.back() == '/') rest.remove_suffix(1);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

// The size is the one the archive declares. extract checks it against the limits, and unpack
// checks the real data against it.
struct Entry {
    zip_uint64_t index;
    std::string name;
    zip_uint64_t size;
    bool folder;
};

// Writes the checked entries into the folder; the first failure's reason.
std::optional<std::string> unpack(zip_t* archive, const std::vector<Entry>& entries, std::uint64_t total,
                                  const fs::path& folder, const Progress& progress);

} // namespace

std::optional<std::string> writeFolder(const fs::path& folder, const fs::path& target) {
    std::error_code ec;
    // A file already there stays until the new archive is whole: libzip
    // writes beside it and renames on success, and discards on failure.
    int code = 0;
    zip_t* raw = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!raw) return openErrorText(code);
    Archive archive(raw);
    std::vector<fs::path> entries;
    // The iterator does not descend into linked folders. An error ends the loop, and the check
    // after it keeps a partial list from being archived.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) return ec.message();
    // Sorting puts a folder before its contents and makes the order of entries independent of the
    // order the file system lists them in.
    std::sort(entries.begin(), entries.end());
    for (const auto& path : entries) {
        const std::string name = fs::relative(path, folder, ec).generic_string();
        if (ec) return ec.message();
        // Looks at the link itself and not at what it points to, so links, sockets and pipes are
        // neither folder nor regular file and are left out below. Folders get entries of their
        // own, which keeps empty ones.
        const auto status = fs::symlink_status(path, ec);
        if (ec) return ec.message();
        if (fs::is_directory(status)) {
            if (zip_dir_add(archive.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0) return errorText(archive.get());
            continue;
        }
        if (!fs::is_regular_file(status)) continue;
        // This only notes where the data is; libzip reads the file when the archive is closed, so
        // it must still be there then.
        zip_source_t* source = zip_source_file(archive.get(), path.c_str(), 0, -1);
        if (!source) return errorText(archive.get());
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A successful add hands the source over to the archive. After a failed one it still
            // belongs to this function and must be freed here.
            zip_source_free(source);
            return errorText(archive.get());
        }
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
            return errorText(archive.get());
    }
    // All writing happens here. On failure the archive stays open and the closer discards it; on
    // success it is already freed, so it must be released or it would be freed twice.
    if (zip_close(archive.get()) < 0) return errorText(archive.get());
    archive.release();
    return std::nullopt;
}

std::optional<std::string> extract(const fs::path& file, const fs::path& folder, const Limits& limits,
                                   const Progress& progress) {
    // Opening a FIFO would wait for a writer.
    struct stat seen {};
    // A file that cannot be examined passes on to zip_open, which reports the reason.
    if (::stat(file.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) return "the archive is not a regular file";
    int code = 0;
    zip_t* raw = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!raw) return openErrorText(code);
    Archive archive(raw);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) return errorText(archive.get());
    // Checked before the loop, so the limit also bounds the memory the lists below take.
    if (zip_uint64_t(count) > limits.maxEntries) return fmt::format("the archive holds more than {} entries", limits.maxEntries);

    // Every entry is checked before anything is written.
    std::vector<Entry> entries;
    std::set<std::string> names;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, ZIP_FL_ENC_GUESS, &stat) < 0) return errorText(archive.get());
        // The valid bits tell which fields were filled in; name and size are needed by every check
        // that follows.
        if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) return "an entry has no name or size";
        const std::string name = stat.name;
        if (!safeName(name)) return fmt::format("the entry name \"{}\" leaves the folder", name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return fmt::format("the entry \"{}\" is encrypted", name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) < 0)
            return errorText(archive.get());
        const bool folderEntry = name.back() == '/';
        if (system == ZIP_OPSYS_UNIX) {
            // Unix archives keep the file mode in the upper 16 bits. 0x81A4 there is octal
            // 0100644, a regular file; 0xA1FF is 0120777, a link, and is refused. A type of 0 says
            // nothing and is accepted.
            const mode_t mode = attributes >> 16;
            const mode_t type = mode & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return fmt::format("the entry \"{}\" is a link or special file", name);
            if (type == S_IFDIR && !folderEntry) return fmt::format("the entry \"{}\" is a folder without a folder name", name);
        }
        // Without the closing slash, a file "a" and a folder "a/" count as the same name, since
        // they could not both exist on disk.
        std::string key = name;
        if (folderEntry) key.pop_back();
        if (!names.insert(key).second) return fmt::format("the name \"{}\" is in the archive twice", key);
        if (stat.size > limits.maxEntryBytes) return fmt::format("the entry \"{}\" is too large", name);
        total += stat.size;
        if (total > limits.maxTotalBytes)
            return fmt::format("the archive's content is larger than {} MB", limits.maxTotalBytes / (1024 * 1024));
        // Depth is the number of slashes, so "a/b/c.txt" and the folder "a/b/" both count as 2.
        if (std::size_t(std::count(name.begin(), name.end(), '/')) > limits.maxNameDepth)
            return fmt::format("the entry \"{}\" is nested deeper than {} folders", name, limits.maxNameDepth);
        entries.push_back({i, name, stat.size, folderEntry});
    }
    // A file inside a name that is also a file is refused, so no entry can
    // stand in for a folder.
    // Looked up in a set of the file names, so the check stays linear in the entries.
    std::unordered_set<std::string_view> fileNames;
    // The set holds views into the names in entries, so entries must not change while it is in
    // use.
    for (const auto& entry : entries)
        if (!entry.folder) fileNames.insert(entry.name);
    for (const auto& entry : entries) {
        const std::string_view name(entry.name);
        // Tests each leading folder: "a/b/c.txt" looks up "a" and "a/b". A slash at the very end
        // is skipped, so a folder entry is not looked up under its full name.
        for (auto slash = name.find('/'); slash != std::string_view::npos && slash + 1 < name.size();
             slash = name.find('/', slash + 1)) {
            if (fileNames.count(name.substr(0, slash))) return fmt::format("the entry \"{}\" is inside a file", entry.name);
        }
    }

    // A failure while unpacking (damaged data, an entry larger than it
    // declares, a full disk) takes back what this archive put there.
    std::set<std::string> topLevel;
    // "show/media/a.wav" gives "show"; a name without a slash is taken whole.
    for (const auto& entry : entries) topLevel.insert(entry.name.substr(0, entry.name.find('/')));
    const auto failure = unpack(archive.get(), entries, total, folder, progress);
    if (failure) {
        std::error_code ec;
        // Errors while removing are ignored, so the caller gets the reason the unpacking failed.
        for (const auto& name : topLevel) fs::remove_all(folder / name, ec);
    }
    return failure;
}

namespace {

std::optional<std::string> unpack(zip_t* archive, const std::vector<Entry>& entries, std::uint64_t total,
                                  const fs::path& folder, const Progress& progress) {
    std::error_code ec;
    std::uint64_t unpacked = 0;
    for (const auto& entry : entries) {
        const fs::path target = folder / fs::path(entry.name).relative_path();
        if (entry.folder) {
            fs::create_directories(target, ec);
            if (ec) return ec.message();
            continue;
        }
        // An archive need not list its folders, or may list them after their files, so the parents
        // are made here; existing ones are no error.
        fs::create_directories(target.parent_path(), ec);
        if (ec) return ec.message();
        zip_file_t* data = zip_fopen_index(archive, entry.index, 0);
        if (!data) return errorText(archive);
        // An existing file is emptied and reused, but a link in its place makes the open fail, so
        // the data cannot land where the link points.
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0) {
            zip_fclose(data);
            return std::error_code(errno, std::generic_category()).message();
        }
        std::vector<char> buffer(64 * 1024);
        std::uint64_t written = 0;
        std::optional<std::string> failure;
        while (!failure) {
            const zip_int64_t n = zip_fread(data, buffer.data(), buffer.size());
            if (n < 0) {
                failure = zip_file_strerror(data);
                break;
            }
            if (n == 0) break;
            written += zip_uint64_t(n);
            // Checked before the block is written, so no byte beyond the declared size reaches the
            // disk and the total checked in extract holds for the real data too.
            if (written > entry.size) {
                failure = fmt::format("the entry \"{}\" holds more than it declares", entry.name);
                break;
            }
            // One write may take only part of the block, so the rest is sent from where it
            // stopped. An interrupted call is simply repeated.
            for (zip_int64_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    failure = std::error_code(errno, std::generic_category()).message();
                    break;
                }
                done += w;
            }
            unpacked += zip_uint64_t(n);
            // The total is the sum of the declared sizes, which no entry can exceed, so the
            // reported count never passes it.
            if (progress && !failure) progress(unpacked, total);
        }
        zip_fclose(data);
        // Closing can report a write error that came late, so it counts as a failure too, unless
        // an earlier one is already known.
        if (::close(out) != 0 && !failure) failure = std::error_code(errno, std::generic_category()).message();
        if (failure) return failure;
    }
    return std::nullopt;
}

} // namespace

} // namespace kestrin::documentarchive
