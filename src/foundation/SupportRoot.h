#pragma once

#include <filesystem>

namespace kestrin {

// The folder of every local file: $KESTRIN_SUPPORT_DIRECTORY when set and not
// empty, else "app.kestrinhq.Kestrin" in the user's data folder. Computed once;
// reading it creates nothing.
const std::filesystem::path& supportRootDirectory();
// True when the environment moved the root; switches on extra diagnostics.
bool isSupportRootOverridden();

namespace detail {
struct SupportRoot {
    std::filesystem::path directory;
    bool overridden = false;
};
// The rule itself, for callers that must not touch the process-wide value.
SupportRoot computeSupportRoot(const char* environmentValue, const std::filesystem::path& userDataFolder);
} // namespace detail

} // namespace kestrin
