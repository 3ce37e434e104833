/*
 * Writes whole files so that a reader of the final name sees complete contents, and reads regular
 * files within a size limit, as raw bytes or as JSON. Writing goes through a temporary file in the
 * target's folder: bytes, sync and close come first, then one step gives the file its final name,
 * then the folder is synced. Failures to write come back as a text, with nullopt for success,
 * while failures to read are thrown. Reading opens through openRegular, which turns away devices,
 * FIFOs and folders, and moveAside renames a file to a free name beside it.
 */
#include "foundation/StoredFile.h"

#include "foundation/BoundedJsonBuilder.h"

#include <QDateTime>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

namespace storedfile {

namespace {

std::string systemReason(int error) { return std::generic_category().message(error); }

// Closes the descriptor it holds unless released; removes the temporary file
// unless committed.
struct Temporary {
    // Empty means there is nothing to remove, as after a failed open.
    std::filesystem::path path;
    int fd = -1;
    bool committed = false;

    ~Temporary() {
        if (fd >= 0) ::close(fd);
        if (!committed && !path.empty()) ::unlink(path.c_str());
    }
};

// Stays in the target's folder because a rename cannot cross file systems. The process id keeps
// processes apart and the counter keeps calls within one apart: for "a.json" in process 41 the
// first name is ".a.json.tmp-41-0".
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    auto name = target.filename().string();
    name = "." + name + fmt::format(".tmp-{}-{}", ::getpid(), counter.fetch_add(1));
    return target.parent_path() / name;
}

bool writeAll(int fd, std::string_view bytes, int& error) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // Without this a write that takes no bytes would repeat for ever, since left would not
        // shrink.
        if (written == 0) {
            error = EIO;
            return false;
        }
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

} // namespace

namespace {

// Puts the finished temporary file in place: over the target, or only where
// no file of that name exists (EEXIST otherwise). 0 or the error.
int commit(const std::filesystem::path& temporary, const std::filesystem::path& target, bool replace) {
    if (replace) return ::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead to the fallback; others, EEXIST among them, are the answer
    // itself. After the link the file has two names, and the temporary one is then removed.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a hard link fails the same way on a taken name.
    if (::link(temporary.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
    return 0;
}

// Names to try for the finished file: one, or a new file's candidates.
struct Targets {
    std::function<std::filesystem::path(int)> candidate;
    // Counts the first name too: with 3, candidates 1, 2 and 3 are tried.
    int attempts = 1;
};

// The bytes are written once, and only the naming step is repeated for further candidates. Each
// early return leaves the clean-up to the destructor of temporary. taken is set only when the
// naming step fails, so the caller gives it its starting value.
std::optional<std::string> writeThroughTemporary(const std::filesystem::path& target, std::string_view bytes,
                                                 bool replace, bool* taken, const Targets* targets = nullptr,
                                                 std::filesystem::path* written = nullptr) {
    Temporary temporary;
    temporary.path = temporaryBeside(target);
    temporary.fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (temporary.fd < 0) {
        // Saved first, because the calls that follow may change errno.
        const int error = errno;
        temporary.path.clear(); // nothing was made
        return fmt::format("the file could not be created in {}: {}", target.parent_path().string(),
                           systemReason(error));
    }
    // Only a regular file hands on its mode: a device or FIFO put where the
    // file was (or a link to one) would give the new file its own, often 0666.
    struct stat existing {};
    // With no such file the mode stays 0666 less the umask; fchmod is not subject to the umask, so
    // an existing mode is carried over in full.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(temporary.fd, existing.st_mode & 07777);
    }
    int error = 0;
    if (!writeAll(temporary.fd, bytes, error)) {
        return fmt::format("writing failed: {}", systemReason(error));
    }
    // Must come before the rename: otherwise a crash could leave the final name on a file whose
    // bytes never reached the disk.
    if (::fsync(temporary.fd) != 0) {
        return fmt::format("syncing failed: {}", systemReason(errno));
    }
    // Taken out of temporary before closing, so that its destructor does not close the same number
    // again. The result of close is checked because some file systems report a failed write only
    // there.
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) {
        return fmt::format("closing failed: {}", systemReason(errno));
    }
    std::filesystem::path placed = target;
    int failure = commit(temporary.path, target, replace);
    // Starts at 2 because target was candidate 1. Only a taken name leads to another try; any
    // other error ends the loop.
    for (int attempt = 2; targets && failure == EEXIST && attempt <= targets->attempts; ++attempt) {
        placed = targets->candidate(attempt);
        failure = commit(temporary.path, placed, false);
    }
    if (failure) {
        if (taken) *taken = failure == EEXIST;
        if (targets && failure == EEXIST) return std::string("every name for the file is taken");
        if (!replace) return fmt::format("the file could not be created: {}", systemReason(failure));
        return fmt::format("the file could not be replaced: {}", systemReason(failure));
    }
    // From here on the destructor must not unlink.
    temporary.committed = true;
    if (written) *written = placed;
    // The rename itself reaches the disk only with the folder.
    const int folder = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported as a failure, since the file
    // already has its name.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> writeAtomically(const std::filesystem::path& target, std::string_view bytes) {
    return writeThroughTemporary(target, bytes, true, nullptr);
}

// ---- New files that never replace one (stills) ----
std::optional<std::string> writeNewFile(const std::filesystem::path& target, std::string_view bytes, bool& taken) {
    taken = false;
    return writeThroughTemporary(target, bytes, false, &taken);
}

std::optional<std::string> writeNewFile(const std::function<std::filesystem::path(int attempt)>& candidate,
                                        int attempts, std::string_view bytes, std::filesystem::path& written) {
    // The temporary file is made beside candidate 1 and that folder is the one synced, so the
    // candidates belong in one folder.
    const Targets targets{candidate, attempts};
    return writeThroughTemporary(candidate(1), bytes, false, nullptr, &targets, &written);
}

OpenedFile openRegular(const std::filesystem::path& file, int flags, bool followLinks, unsigned mode) {
    OpenedFile opened;
    struct stat seen {};
    // A failed look is not an error yet: the file may be missing and flags may ask open to create
    // it.
    const int looked = followLinks ? ::stat(file.c_str(), &seen) : ::lstat(file.c_str(), &seen);
    if (looked == 0 && !S_ISREG(seen.st_mode)) {
        opened.notRegular = true;
        return opened;
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the file's place after the look
    // above. It is cleared again once the file is known to be regular.
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW),
                          mode_t(mode));
    if (fd < 0) {
        opened.error = errno;
        // A link where none may be, or a FIFO with no reader.
        opened.notRegular = (opened.error == ELOOP && !followLinks) || opened.error == ENXIO;
        return opened;
    }
    // Asked of the descriptor itself, because the path may have come to name something else
    // between the look and the open.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    if (!S_ISREG(info.st_mode)) {
        opened.notRegular = true;
        ::close(fd);
        return opened;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The caller owns the descriptor and closes it. On every other return fd is not set here.
    opened.fd = fd;
    return opened;
}

// StoredFileUnreadable stands for a file that is not regular or is too large, StoredValueError for
// a system call that failed.
std::string readBounded(const std::filesystem::path& file, std::size_t maxBytes) {
    const OpenedFile opened = openRegular(file, O_RDONLY, true);
    if (opened.notRegular) {
        throw StoredFileUnreadable(fmt::format("\"{}\" is not a regular file.", file.filename().string()));
    }
    if (opened.fd < 0) {
        throw StoredValueError(fmt::format("The file \"{}\" could not be opened: {}", file.filename().string(),
                                           systemReason(opened.error)));
    }
    const int fd = opened.fd;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw StoredValueError(fmt::format("The file \"{}\" could not be read: {}", file.filename().string(),
                                           systemReason(errno)));
    }
    const auto tooLarge = [&] {
        return StoredFileUnreadable(fmt::format("The file \"{}\" is larger than {} bytes.", file.filename().string(),
                                                maxBytes));
    };
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (std::uint64_t(info.st_size) > maxBytes) throw tooLarge();
    std::string data;
    data.resize(std::size_t(info.st_size));
    std::size_t got = 0;
    // Reads one byte past the size seen, so a file that grew is noticed.
    char extra = 0;
    while (true) {
        char* into = got < data.size() ? data.data() + got : &extra;
        const std::size_t want = got < data.size() ? data.size() - got : 1;
        const ssize_t n = ::read(fd, into, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StoredValueError(fmt::format("The file \"{}\" could not be read: {}", file.filename().string(),
                                               systemReason(errno)));
        }
        if (n == 0) break;
        // Growth is taken one byte at a time. With 10 bytes measured and a limit of 11, an 11th
        // byte is appended and a 12th throws.
        if (got >= data.size()) {
            // Longer than when it was measured: take it only within the limit.
            if (data.size() >= maxBytes) throw tooLarge();
            data.push_back(extra);
            ++got;
            continue;
        }
        got += std::size_t(n);
    }
    // Cuts the buffer to what was read, in case the file became shorter after it was measured.
    data.resize(got);
    return data;
}

stored::Json parseJson(std::string_view text, const Limits& limits) {
    BoundedBuilder builder(limits);
    try {
        stored::Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& error) {
        // Only exceptions of nlohmann are translated; those of other types pass through to the
        // caller.
        throw StoredFileUnreadable(std::string("The data is not valid JSON: ") + error.what());
    }
    return builder.take();
}

stored::Json readJson(const std::filesystem::path& file, const Limits& limits) {
    return parseJson(readBounded(file, limits.maxBytes), limits);
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file) {
    const auto stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
    auto target = file;
    target += ".unreadable-" + stamp;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as a taken name too; rename
    // would replace it. The second name tried ends in "-2".
    for (int attempt = 2; std::filesystem::exists(std::filesystem::symlink_status(target, error)); ++attempt) {
        target = file;
        target += ".unreadable-" + stamp + "-" + std::to_string(attempt);
    }
    std::filesystem::rename(file, target, error);
    if (error) {
        return std::nullopt;
    }
    return target;
}

} // namespace storedfile

} // namespace kestrin
