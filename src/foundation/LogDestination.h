#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spdlog {
class logger;
namespace details {
class thread_pool;
}
} // namespace spdlog

namespace kestrin {

// Debug lines are below what the files keep (info and above): they are
// dropped as they are written.
enum class LogLevel { debug, info, error };

// "Debug", "Info" or "Error", as log lines show them.
std::string_view logLevelName(LogLevel level) noexcept;

// One numbered log file set ("KestrinLog1.log" … "KestrinLog5.log") in one
// folder, and the open current file. Lines are composed on the caller's thread
// and handed to the one shared background writer; a call never waits for the
// disk and never blocks: when the writer falls behind, the oldest queued lines
// are dropped and counted.
class LogDestination {
public:
    struct Options {
        std::string identifier;        // "app.kestrinhq.logger.fileDestination"
        std::filesystem::path folder;  // made, with its parents, when missing
        std::string baseName;          // "KestrinLog"
        bool showThread = true;
        bool showLineNumber = true;
        bool rotate = true;            // shift the numbered files at creation, and while running
        std::uintmax_t sizeLimit = 5'000'000; // file 1 is rotated once it passes this
        std::optional<std::string> marker = std::string("Started Kestrin"); // when the file already existed
        bool writeHeader = true;
        std::string processLine;       // first header line (processHeaderLine)
        // Lines of one category (one prefix) beyond a burst are taken at this
        // rate; the rest are counted and summarised once a second, so that a
        // peer flooding one kind of line cannot rotate the whole file set
        // (and the launch lines) away. 0: no limit.
        double categoryLinesPerSecond = 20;
        double categoryBurst = 200;
    };

    // Creates the folder, rotates the files and opens file 1 for appending,
    // writing the marker and the header. Never throws: a destination whose
    // file cannot be opened writes nothing.
    static std::shared_ptr<LogDestination> make(Options options);

    ~LogDestination();
    LogDestination(const LogDestination&) = delete;
    LogDestination& operator=(const LogDestination&) = delete;

    // Composes the line now (date, level, thread, line number, "> ", message)
    // and queues it.
    void write(LogLevel level, int line, std::string_view message) noexcept { write(level, line, {}, message); }
    // The same with the category prefix in front of the message.
    void write(LogLevel level, int line, std::string_view prefix, std::string_view message) noexcept;
    // A line of the launch record (the process, the version, the computer):
    // written like any other, never rate limited, and written again at the
    // top of every file 1 that a rotation while running starts, so that no
    // flood can leave the log without it. The first maximumKeptLines count.
    void writeKept(LogLevel level, int line, std::string_view prefix, std::string_view message) noexcept;
    static constexpr std::size_t maximumKeptLines = 8;
    // Lines shared with the writer thread.
    struct KeptLines {
        std::mutex mutex;
        std::vector<std::string> lines;
    };

    const Options& options() const noexcept { return options_; }
    std::filesystem::path currentFile() const;
    bool isOpen() const noexcept { return logger_ != nullptr; }
    // The open file through /proc, readable even after the file was removed
    // or moved; empty when the destination is not open.
    std::filesystem::path openFileHandlePath() const;

    // "KestrinLog3.log" in the folder.
    static std::filesystem::path numberedFile(const std::filesystem::path& folder, std::string_view baseName, int number);
    static constexpr std::uintmax_t rotationThreshold = 5'000'000;
    static constexpr int archiveCount = 5;

    // The start-time rotation: when file 1 is above the threshold, file 5 is
    // deleted, 4..2 move up by one and file 1 becomes file 2, marked with two
    // extended attributes, and a new empty file 1 is created. A failed step
    // does not stop the others. True when file 1 was moved.
    // While running, the same rotation follows the line that takes the open
    // file past the limit, and the lines after it go to the new file 1.
    static bool rotate(const std::filesystem::path& folder, std::string_view baseName, std::string_view identifier,
                       std::uintmax_t sizeLimit = rotationThreshold);

    // "<process> Version: <v> Build: <b> PID: <pid>"; empty parts are left out.
    static std::string processHeaderLine(std::string_view processName, std::string_view version,
                                         std::string_view build, std::int64_t pid);

    // Waits until every line queued before the call is written, at most the
    // timeout. False when the writer did not get there in time.
    static bool flushAll(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Debug lines are never kept, but a reader may follow them (a test of
    // a debug line): told on the writing thread with the category prefix
    // and the message. An empty reader stops it.
    using DebugReader = std::function<void(std::string_view prefix, std::string_view message)>;
    static void setDebugReader(DebugReader reader);

    // Lines (and flush requests) dropped because the queue was full.
    static std::uint64_t droppedLineCount();
    // The shared writer, for callers that need to put their own work on it.
    static std::shared_ptr<spdlog::details::thread_pool> writerPool();
    static constexpr std::size_t queueCapacity = 8192;

    // The thread field of a line: "main", an explicit thread name, the serial
    // queue's label, or the thread handle as a pointer text.
    static std::string currentThreadLabel();

    // The summary of a category's lines left out by its rate limit.
    static std::string leftOutSummary(std::uint64_t count, double linesPerSecond);
    // Writes the summaries still waiting for their second, so a quit loses
    // no count of what a flood left out.
    void writeLeftOutSummaries() noexcept;
    // A line that itself counts what a rate limit of its caller's held back:
    // the category's limit does not apply, or the count would be lost.
    void writeSummary(LogLevel level, int line, std::string_view prefix, std::string_view message) noexcept;

private:
    explicit LogDestination(Options options);

    // One category's share of the rate limit.
    struct CategoryBudget {
        std::string prefix;
        double tokens = 0;
        std::chrono::steady_clock::time_point refilled;
        std::chrono::steady_clock::time_point lastSummary;
        std::uint64_t leftOut = 0;
    };
    void compose(LogLevel level, int line, std::string_view prefix, std::string_view message, bool keep = false) noexcept;
    // True when the category may write the line now; summaries that are due
    // (category and count) go into due.
    bool admit(std::string_view prefix, std::vector<std::pair<std::string, std::uint64_t>>& due);

    Options options_;
    std::mutex budgetsMutex_;
    std::vector<CategoryBudget> budgets_;
    std::uint64_t leftOutPending_ = 0; // under budgetsMutex_
    std::shared_ptr<spdlog::logger> logger_;
    std::shared_ptr<KeptLines> kept_ = std::make_shared<KeptLines>();
    // The open file's descriptor; the writer replaces it at each rotation.
    std::shared_ptr<std::atomic<int>> fd_ = std::make_shared<std::atomic<int>>(-1);
};

} // namespace kestrin
