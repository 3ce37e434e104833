#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

std::vector<std::string> linesOf(const std::filesystem::path& path);
// The application log's lines, once every line logged so far is in the file.
std::vector<std::string> appLines();
// The application lines from index before on that hold the text.
std::vector<std::string> appLinesSince(std::size_t before, const std::string& containing);
// The last of the lines that ends with the text.
std::optional<std::string> lastLineEndingWith(const std::vector<std::string>& lines, const std::string& tail);

// The debug lines (prefix and message) logged while it lives; the files
// never keep them.
class DebugLines {
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
    std::vector<std::string> all() const;
    // The lines that hold the text.
    std::vector<std::string> containing(const std::string& text) const;

private:
    struct Shared {
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// One fixed message of a log catalogue: the call that logs it, its level
// ("Info", "Error") and its text with the category prefix.
struct LogMessageCase {
    const char* name;
    std::function<void()> log;
    std::string level;
    std::string message;
};
// Logs every case, then expects each text to end an application line of the
// case's level.
void expectLoggedMessages(const std::vector<LogMessageCase>& cases);

} // namespace kestrin::test
