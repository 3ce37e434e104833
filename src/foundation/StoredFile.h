#pragma once

#include "foundation/StoredJson.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin {

// A stored file that was refused before or while it was parsed: too large,
// nested too deeply, not JSON. Handled like any unreadable file.
class StoredFileUnreadable : public StoredValueError {
public:
    using StoredValueError::StoredValueError;
};

// The one way Kestrin writes and reads the files it stores. Plain functions,
// safe on any thread; callers keep their own state.
namespace storedfile {

// Limits of one kind of stored JSON file.
struct Limits {
    // Settings and documents stay far below this.
    std::size_t maxBytes = 16 * 1024 * 1024;
    std::size_t maxDepth = 64;
    // Members of one object: lookups in a stored object are linear, so a wide
    // object would make every decoder slow.
    std::size_t maxMembers = 4096;
    // Values in the whole file (members, elements and containers): bounds the
    // memory a small file of tiny values can take once parsed.
    std::size_t maxValues = 500000;
};

// Writes the bytes to a temporary file beside the target, checks every write,
// syncs, then renames it over the target and syncs the folder. On any failure
// the old file is left untouched, the temporary file is removed and the reason
// is returned; none on success. The target keeps its permissions.
std::optional<std::string> writeAtomically(const std::filesystem::path& target, std::string_view bytes);

// ---- New files that never replace one (stills) ----
// Like writeAtomically, but the file appears only where none of that name
// exists, and never half-written: an existing file (taken set true) or any
// other failure leaves the folder as it was and returns the reason.
std::optional<std::string> writeNewFile(const std::filesystem::path& target, std::string_view bytes, bool& taken);
// Like writeNewFile under the first free name of candidate(1), candidate(2) …
// up to candidate(attempts): the bytes are written and synced once, and each
// taken name costs one exclusive link. The name used goes into written.
std::optional<std::string> writeNewFile(const std::function<std::filesystem::path(int attempt)>& candidate,
                                        int attempts, std::string_view bytes, std::filesystem::path& written);

// Opens a file only when it is a regular one: a FIFO or a device would make
// the open wait for its other end or send the data nowhere, so it is checked
// before and, in case it was swapped in between, after the open, which never
// waits. With followLinks false a symbolic link is refused as well. flags are
// the open flags (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT ...); the descriptor
// is close-on-exec and blocking once open.
struct OpenedFile {
    int fd = -1;
    int error = 0;           // errno of a failed open or check
    bool notRegular = false; // the name holds something other than a regular file
};
OpenedFile openRegular(const std::filesystem::path& file, int flags, bool followLinks, unsigned mode = 0644);

// The whole file, refused (StoredFileUnreadable) when larger than maxBytes
// before anything of that size is read. Throws a plain StoredValueError when
// the file cannot be opened.
std::string readBounded(const std::filesystem::path& file, std::size_t maxBytes);

// Parses stored JSON in time linear in its size, refusing (StoredFileUnreadable)
// nesting deeper than the limit, an object of more members or a file of more
// values as soon as the parser reaches them, so memory never grows with a
// hostile file. A key given twice keeps its first place and its last value.
stored::Json parseJson(std::string_view text, const Limits& limits = {});

// readBounded, then parseJson.
stored::Json readJson(const std::filesystem::path& file, const Limits& limits = {});

// Keeps an unreadable file for the operator instead of letting defaults
// overwrite it: renames it to name + ".unreadable-<yyyyMMddTHHmmssZ>" (with a
// counter when taken). None when it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file);

} // namespace storedfile

} // namespace kestrin
