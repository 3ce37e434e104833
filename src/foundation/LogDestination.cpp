/*
 * Composes dated log lines on the calling thread and hands them to one shared writer thread, which
 * appends them to numbered files and rotates those. make prepares folder, files and logger and
 * queues the start-up lines; after that a line passes through write, where its category's budget
 * may hold it back, then compose, then the pool's queue, and ends in FileSink. Destinations have
 * sinks of their own but share the pool, and flushAll relies on that single order. A destination
 * and its sink share the descriptor, which is atomic, and the kept launch lines, which have a
 * mutex. A destination whose file did not open has no logger_ and queues nothing.
 */
#include "foundation/LogDestination.h"

#include "foundation/SerialQueue.h"
#include "foundation/StoredFile.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QUrl>

#include <fmt/format.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/version.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kestrin {
namespace fs = std::filesystem;

std::string_view logLevelName(LogLevel level) noexcept {
    switch (level) {
    case LogLevel::debug: return "Debug";
    case LogLevel::error: return "Error";
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case LogLevel::info: break;
    }
    return "Info";
}

namespace {

// Appends the formatted line and a line feed with one write, so the file is
// current after every line and no buffer is left behind at a crash. Runs on
// the one writer thread, which also rotates the files when file 1 passes the
// size limit: a flood while the application runs cannot fill the disk.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // What the writer thread needs to rotate by itself. It is a copy, because the sink can outlive
    // its destination while lines are still queued.
    struct Rotation {
        fs::path folder;
        std::string baseName;
        std::string identifier;
        std::uintmax_t sizeLimit = 0; // 0: never while running
    };

    // startupLines: the marker and header lines queued first, which stay
    // with the file the start-up rule chose.
    FileSink(std::shared_ptr<std::atomic<int>> fd, std::uintmax_t size, Rotation rotation, int startupLines,
             std::shared_ptr<LogDestination::KeptLines> kept)
        : fd_(std::move(fd)), size_(size), checkAt_(rotation.sizeLimit), rotation_(std::move(rotation)),
          startupLines_(startupLines), kept_(std::move(kept)) {}
    // Runs when the last owner lets go: the logger holds the sink, and queued messages hold the
    // logger, so the descriptor stays open until the last queued line is written.
    ~FileSink() override { ::close(fd_->load()); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Checked before the line, so that the start-up lines stay with the
        // file the start-up rule chose; the first line after them moves on.
        if (startupLines_ > 0) {
            // Counts down the marker and header lines; no size check happens until they are
            // through, even if file 1 is already past the limit.
            --startupLines_;
        } else if (rotation_.sizeLimit > 0 && size_ > checkAt_) {
            // The line that crosses the limit stays in the old file. With a limit of 5,000,000, a
            // size of exactly 5,000,000 does not rotate, while 5,000,001 rotates before the next
            // line is written.
            rotateNow();
        }
        buffer_.clear();
        // The pattern is "%v", so the formatter adds nothing but the line feed to the text compose
        // made.
        formatter_->format(msg, buffer_);
        append(std::string_view(buffer_.data(), buffer_.size()));
    }
    // Nothing to do: append writes straight to the descriptor and holds no text back.
    void flush_() override {}

private:
    // Repeats until the whole text is out, since write may take just a part of it. size_ grows by
    // what was really written, so a lost line does not bring the next rotation closer.
    void append(std::string_view text) {
        const int fd = fd_->load();
        const char* data = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                return; // disk full or gone: the line is lost, the show goes on
            }
            data += written;
            left -= std::size_t(written);
            size_ += std::size_t(written);
        }
    }

    void rotateNow() {
        const fs::path current = LogDestination::numberedFile(rotation_.folder, rotation_.baseName, 1);
        // rotate measures the file at the path for itself. If that file was removed or is not
        // above the limit, it returns false although size_ is past checkAt_, and the wait at the
        // end applies.
        if (LogDestination::rotate(rotation_.folder, rotation_.baseName, rotation_.identifier, rotation_.sizeLimit)) {
            // O_APPEND is needed here: rotate has created the empty file 1 but closed it again. If
            // this open fails, fd_ keeps its old descriptor and lines go on into the file that is
            // now number 2.
            const int next = storedfile::openRegular(current, O_WRONLY | O_APPEND | O_CREAT, false).fd;
            if (next >= 0) {
                ::close(fd_->exchange(next));
                // Reset before the kept lines are appended, so that their bytes count towards the
                // new file's size.
                size_ = 0;
                checkAt_ = rotation_.sizeLimit;
                // The new file starts with this run's launch record.
                std::lock_guard lock(kept_->mutex);
                // These lines bypass the formatter, so the line feed is added by hand. They keep
                // the date of their first writing.
                for (const auto& line : kept_->lines) append(line + '\n');
                return;
            }
        }
        // A file that could not be moved is tried again after a while, not at every line.
        checkAt_ = size_ + std::max<std::uintmax_t>(rotation_.sizeLimit / 16, 4096);
    }

    // Shared with the destination, which reads it for openFileHandlePath while the writer thread
    // may be replacing it.
    std::shared_ptr<std::atomic<int>> fd_;
    std::uintmax_t size_;
    // The size above which the next rotation is tried. It equals the limit, except after a failed
    // attempt: with a limit of 5,000,000 it then lies 312,500 bytes beyond the current size.
    std::uintmax_t checkAt_;
    Rotation rotation_;
    int startupLines_;
    std::shared_ptr<LogDestination::KeptLines> kept_;
    // Kept between lines so that its memory is reused; the sink's own mutex guards it.
    spdlog::memory_buf_t buffer_;
};

// Completes flush requests: the writer is one thread working in order, so
// when it reaches a request every line queued before it has been written.
class BarrierSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // Guards lastCompleted. It is separate from the base class's mutex, which is a null one here,
    // because flushAll waits on this one from other threads.
    std::mutex mutex;
    std::condition_variable done;
    // The highest request reached so far. It never goes down, so a request that was dropped is
    // covered by any later one that arrives.
    std::uint64_t lastCompleted = 0;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::uint64_t sequence = 0;
        // The payload is the decimal number flushAll logged. The raw message is read, not the
        // formatted line, so no pattern matters here.
        std::from_chars(msg.payload.data(), msg.payload.data() + msg.payload.size(), sequence);
        {
            std::lock_guard lock(mutex);
            if (sequence > lastCompleted) lastCompleted = sequence;
        }
        done.notify_all();
    }
    void flush_() override {}
};

// The single queue and thread behind all destinations, with the barrier logger that flushAll sends
// its requests through.
struct Writer {
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<BarrierSink> barrierSink;
    std::shared_ptr<spdlog::async_logger> barrier;
    // Number of the latest flush request. Numbering starts at 1, so the initial lastCompleted of 0
    // satisfies none.
    std::atomic<std::uint64_t> requested{0};
};

// Made once and never destroyed: lines may be logged until the process ends.
Writer& writer() {
    static Writer* instance = [] {
        auto* w = new Writer;
        // Exactly one thread: with a second, a barrier request could overtake a line queued before
        // it, and two threads could write to one file out of order.
        w->pool = std::make_shared<spdlog::details::thread_pool>(LogDestination::queueCapacity, 1, [] {
            ::pthread_setname_np(::pthread_self(), "kestrin-log");
        });
        w->barrierSink = std::make_shared<BarrierSink>();
        // Must use the same pool as the file loggers, or reaching the request would prove nothing
        // about their lines. With overrun_oldest posting does not block, but the request itself
        // can be pushed out of a full queue.
        w->barrier = std::make_shared<spdlog::async_logger>("app.kestrinhq.logBarrier", w->barrierSink, w->pool,
                                                            spdlog::async_overflow_policy::overrun_oldest);
        return w;
    }();
    return *instance;
}

// The process's name as the kernel reports it, read once at first use. appendThreadLabel compares
// against it to tell a thread's own name from an inherited one.
const std::string& processCommandName() {
    static const std::string name = [] {
        std::ifstream comm("/proc/self/comm");
        std::string text;
        std::getline(comm, text);
        return text;
    }();
    return name;
}

// Works before the application object exists too: then the main thread is the one whose thread id
// equals the process id. That answer is cached apart from the Qt one.
bool onMainThread() {
    auto* app = QCoreApplication::instance();
    if (!app) {
        thread_local const bool isFirstThread = ::gettid() == ::getpid();
        return isFirstThread;
    }
    thread_local QCoreApplication* seenApp = nullptr;
    thread_local bool isMain = false;
    // Asked again when the application object is a different one, for example created after this
    // thread's first line; otherwise the cached answer saves the lookup for each line.
    if (app != seenApp) {
        isMain = QThread::currentThread() == app->thread();
        seenApp = app;
    }
    return isMain;
}

void appendThreadLabel(spdlog::memory_buf_t& out) {
    if (onMainThread()) {
        out.append(std::string_view("main"));
        return;
    }
    // The kernel's thread names take at most 16 bytes with their terminator; the extra byte keeps
    // the buffer terminated in any case.
    char name[17] = {};
    // A thread inherits the process's name unless it was given one of its
    // own; a queue's thread was named after the label shown in full below.
    const std::string* label = SerialQueue::currentLabel();
    // A labelled queue running on a pool thread skips the kernel's name, so its label is used
    // instead. An unnamed thread reports the process's name and falls through as well.
    if (!(label && SerialQueue::isPoolThread()) && ::prctl(PR_GET_NAME, name, 0, 0, 0) == 0 && name[0] != '\0' &&
        processCommandName() != name) {
        out.append(std::string_view(name));
        return;
    }
    if (label && !label->empty()) {
        out.append(*label);
        return;
    }
    // Last resort: the handle at least tells unnamed threads apart.
    fmt::format_to(fmt::appender(out), "{}", fmt::ptr(reinterpret_cast<const void*>(::pthread_self())));
}

// "yyyy-MM-dd HH:mm:ss.SSS" in the computer's time zone, never localized.
void appendDate(spdlog::memory_buf_t& out) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = floor<std::chrono::seconds>(now);
    const auto millis = duration_cast<milliseconds>(now - seconds).count();
    // The date down to the second is cached per thread, which needs no lock and saves the time
    // zone conversion for further lines in the same second. The start value matches no real
    // second, so the first line fills the cache.
    thread_local std::int64_t cachedSecond = INT64_MIN;
    thread_local char cachedText[32];
    thread_local std::size_t cachedLength = 0;
    const std::int64_t second = seconds.time_since_epoch().count();
    if (second != cachedSecond) {
        const std::time_t t = std::time_t(second);
        std::tm local{};
        ::localtime_r(&t, &local);
        // tm_year counts from 1900 and tm_mon from 0: 125 and 0 give "2025-01".
        const auto result = fmt::format_to_n(cachedText, sizeof cachedText, "{:04}-{:02}-{:02} {:02}:{:02}:{:02}",
                                             local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                             local.tm_min, local.tm_sec);
        // format_to_n reports the length the full text would have, which could exceed the buffer,
        // so it is capped.
        cachedLength = std::min(result.size, sizeof cachedText);
        cachedSecond = second;
    }
    out.append(cachedText, cachedText + cachedLength);
    // The milliseconds change within the cached second and are formatted anew each time: 7 becomes
    // ".007".
    fmt::format_to(fmt::appender(out), ".{:03}", millis);
}

// Moves like a file manager does: an existing target is an error, not replaced.
bool moveNoReplace(const fs::path& from, const fs::path& to) {
    // The kernel checks and moves in one step, so a file that appears at the target meanwhile is
    // not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean that the file system or the kernel does not know the flag; the check
    // and the plain rename below then take over. Any other error, such as an existing target, is
    // final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Looks at the entry itself, so a link whose target is gone still counts as existing. A lookup
// that fails counts as missing.
bool existsNoFollow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

} // namespace

LogDestination::LogDestination(Options options) : options_(std::move(options)) {}

LogDestination::~LogDestination() = default; // queued lines keep the sink alive until written

fs::path LogDestination::numberedFile(const fs::path& folder, std::string_view baseName, int number) {
    return folder / fmt::format("{}{}.log", baseName, number);
}

fs::path LogDestination::currentFile() const { return numberedFile(options_.folder, options_.baseName, 1); }

fs::path LogDestination::openFileHandlePath() const {
    // -1 until make has opened the file, hence the empty path for a destination that is not open.
    const int fd = fd_->load();
    return fd >= 0 ? fs::path(fmt::format("/proc/self/fd/{}", fd)) : fs::path();
}

bool LogDestination::rotate(const fs::path& folder, std::string_view baseName, std::string_view identifier,
                            std::uintmax_t sizeLimit) {
    std::error_code ec;
    const fs::path current = numberedFile(folder, baseName, 1);
    const std::uintmax_t size = fs::file_size(current, ec);
    // A missing file 1 sets ec and ends here too. A file exactly at the limit is not rotated.
    if (ec || size <= sizeLimit) return false;

    // Oldest first, so nothing is overwritten; a failed step leaves its file
    // where it is and the loop goes on.
    for (int k = archiveCount + 1; k >= 3; --k) {
        const fs::path older = numberedFile(folder, baseName, k - 1);
        if (!existsNoFollow(older)) continue;
        // With archiveCount 5, k runs 6, 5, 4, 3: file 5 is deleted, then 4 becomes 5, 3 becomes 4
        // and 2 becomes 3. That leaves number 2 free for file 1.
        if (k == archiveCount + 1) {
            fs::remove(older, ec);
        } else {
            moveNoReplace(older, numberedFile(folder, baseName, k));
        }
    }

    const fs::path second = numberedFile(folder, baseName, 2);
    // If file 2 could not move up, file 1 stays where it is and keeps growing; a true result would
    // make the writer switch files for nothing.
    if (existsNoFollow(second) || !moveNoReplace(current, second)) return false;

    const std::string id(identifier);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Seconds since 1970 with three decimals, stored as text. The results of both setxattr calls
    // are ignored, so on a file system without user attributes the rotation still succeeds, just
    // without the marks.
    const std::string rotatedAt = fmt::format("{:.3f}", now);
    ::setxattr(second.c_str(), "user.kestrin.log.destination", id.data(), id.size(), 0);
    ::setxattr(second.c_str(), "user.kestrin.log.rotated", rotatedAt.data(), rotatedAt.size(), 0);

    const int fd = storedfile::openRegular(current, O_WRONLY | O_CREAT, false).fd;
    // The file only has to exist here. A failure does not change the result, because file 1 has
    // been moved and both callers open the path with O_CREAT themselves.
    if (fd >= 0) ::close(fd);
    return true;
}

// "kestrin", "2.1", "40" and 123 give "kestrin Version: 2.1 Build: 40 PID: 123"; with version and
// build empty it is "kestrin PID: 123".
std::string LogDestination::processHeaderLine(std::string_view processName, std::string_view version,
                                              std::string_view build, std::int64_t pid) {
    std::string line(processName);
    line += ' ';
    if (!version.empty()) line += fmt::format("Version: {} ", version);
    if (!build.empty()) line += fmt::format("Build: {} ", build);
    line += fmt::format("PID: {}", pid);
    return line;
}

std::shared_ptr<LogDestination> LogDestination::make(Options options) {
    // Uses new because the constructor is private and make_shared could not reach it.
    std::shared_ptr<LogDestination> destination(new LogDestination(std::move(options)));
    const Options& o = destination->options_;
    try {
        std::error_code ec;
        if (!existsNoFollow(o.folder)) fs::create_directories(o.folder, ec); // a failure shows as no file below
        // Has to come before the open: a descriptor opened earlier would follow the file to its
        // new name, number 2.
        if (o.rotate) rotate(o.folder, o.baseName, o.identifier, o.sizeLimit);

        // Whether the file existed is asked before the open below, which would create it. An empty
        // file 1 that rotate has just made counts as existing.
        const fs::path path = destination->currentFile();
        bool existed = existsNoFollow(path);
        // A FIFO would hang the start and a link could send the lines
        // anywhere: only a regular file is appended to; anything else is
        // set aside for the operator and a new file takes its place.
        const int flags = O_WRONLY | O_APPEND | O_CREAT;
        auto opened = storedfile::openRegular(path, flags, false);
        std::optional<std::string> setAside;
        std::error_code folderCheck;
        // A directory at the path is not moved away; the destination then stays closed. Links are
        // judged as links here, even when they point to a directory.
        if (opened.notRegular && !fs::is_directory(fs::symlink_status(path, folderCheck))) {
            const auto aside = storedfile::moveAside(path);
            setAside = aside ? fmt::format("{} was not a regular file and was set aside as {}", path.string(),
                                           aside->filename().string())
                             : fmt::format("{} is not a regular file and could not be set aside", path.string());
            existed = false;
            if (aside) opened = storedfile::openRegular(path, flags, false);
        }
        const int fd = opened.fd;
        // logger_ is still null, which is what isOpen and the write functions test. The caller
        // gets a usable object in every case.
        if (fd < 0) return destination;

        struct stat info {};
        // The sink counts on from the bytes already in the file, so earlier runs' lines weigh
        // towards the limit.
        const std::uintmax_t size = ::fstat(fd, &info) == 0 ? std::uintmax_t(info.st_size) : 0;
        destination->fd_->store(fd);
        // The start-up count must match the lines queued below: one marker for an existing file
        // plus three header lines, so 4 when both apply. Whoever adds a header line has to raise
        // it, or a rotation could split the header. A size limit of 0 turns rotation while running
        // off.
        auto sink = std::make_shared<FileSink>(
            destination->fd_, size,
            FileSink::Rotation{o.folder, o.baseName, o.identifier, o.rotate ? o.sizeLimit : 0},
            (existed && o.marker ? 1 : 0) + (o.writeHeader ? 3 : 0), destination->kept_);
        sink->set_pattern("%v");
        // The files' threshold sits on the sink, while the logger lets debug through; the header
        // therefore names the level "Debug".
        sink->set_level(spdlog::level::info);
        auto logger = std::make_shared<spdlog::async_logger>(o.identifier, std::move(sink), writer().pool,
                                                             spdlog::async_overflow_policy::overrun_oldest);
        logger->set_level(spdlog::level::debug);
        // Set before the header, since write and writeKept return at once without it.
        destination->logger_ = logger;

        // Goes to the logger directly, so the marker stands in the file bare, without date, level
        // or thread.
        if (existed && o.marker) logger->log(spdlog::level::info, *o.marker);
        if (o.writeHeader) {
            const auto levelName = spdlog::level::to_string_view(logger->level());
            std::string level(levelName.data(), levelName.size());
            if (!level.empty()) level[0] = char(std::toupper(static_cast<unsigned char>(level[0])));
            const std::string url =
                QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
            // The process line is the one header line that later files begin with again; the next
            // two describe this opening and are written once.
            destination->writeKept(LogLevel::info, __LINE__, {}, o.processLine);
            destination->write(LogLevel::info, __LINE__,
                               fmt::format("spdlog {}.{}.{} async file destination {} - Level: {}", SPDLOG_VER_MAJOR,
                                           SPDLOG_VER_MINOR, SPDLOG_VER_PATCH, o.identifier, level));
            destination->write(LogLevel::info, __LINE__,
                               fmt::format("{} {}", existed ? "Appending to existing file" : "Writing new file", url));
        }
        if (setAside) destination->write(LogLevel::error, __LINE__, "[File] ", *setAside);
    } catch (...) {
        // Logging never stops the application: this run logs nothing here.
    }
    return destination;
}

std::string LogDestination::leftOutSummary(std::uint64_t count, double linesPerSecond) {
    return fmt::format("Left out {} {} of this kind, more than {} a second", count, count == 1 ? "line" : "lines",
                       linesPerSecond);
}

// A token bucket per prefix: a line costs one token, and a prefix without a token has its line
// counted instead. Throws when memory runs out, which write handles.
bool LogDestination::admit(std::string_view prefix, std::vector<std::pair<std::string, std::uint64_t>>& due) {
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    std::lock_guard lock(budgetsMutex_);
    // The running total spares the walk through all budgets in the usual case that nothing was
    // left out. It must stay equal to the sum of the leftOut counts.
    if (leftOutPending_ > 0) {
        for (auto& budget : budgets_) {
            // Any category's call collects the due summaries of all, so a category that has gone
            // quiet still gets its count written by the next limited line of another.
            if (budget.leftOut == 0 || now - budget.lastSummary < std::chrono::seconds(1)) continue;
            due.emplace_back(budget.prefix, budget.leftOut);
            leftOutPending_ -= budget.leftOut;
            budget.leftOut = 0;
            budget.lastSummary = now;
        }
    }
    auto found = std::find_if(budgets_.begin(), budgets_.end(), [&](const auto& b) { return b.prefix == prefix; });
    if (found == budgets_.end()) {
        // Prefixes are the categories' fixed texts: the list stays short.
        budgets_.push_back({std::string(prefix), options_.categoryBurst, now, now - std::chrono::seconds(1), 0});
        // Adding may have moved the vector's elements, so the iterator is taken afresh.
        found = budgets_.end() - 1;
    }
    auto& budget = *found;
    const double elapsed = std::chrono::duration<double>(now - budget.refilled).count();
    // With a burst of 200 and 20 lines a second, an empty budget holds 10 tokens after half a
    // second and is full again after ten seconds; longer pauses save up no more.
    budget.tokens = std::min(options_.categoryBurst, budget.tokens + elapsed * options_.categoryLinesPerSecond);
    budget.refilled = now;
    if (budget.tokens >= 1) {
        budget.tokens -= 1;
        return true;
    }
    // The first summary of an episode comes a second after its first loss.
    if (budget.leftOut == 0 && now - budget.lastSummary >= std::chrono::seconds(1)) budget.lastSummary = now;
    ++budget.leftOut;
    ++leftOutPending_;
    return false;
}

void LogDestination::writeLeftOutSummaries() noexcept {
    if (!logger_) return;
    try {
        // The counts are gathered under the lock and composed after it is released, so other
        // threads' lines do not wait for the formatting.
        std::vector<std::pair<std::string, std::uint64_t>> due;
        {
            std::lock_guard lock(budgetsMutex_);
            for (auto& budget : budgets_) {
                if (budget.leftOut == 0) continue;
                // Copies the prefix, because budgets_ may change once the lock is gone.
                due.emplace_back(budget.prefix, budget.leftOut);
                budget.leftOut = 0;
                budget.lastSummary = std::chrono::steady_clock::now();
            }
            leftOutPending_ = 0;
        }
        for (const auto& [category, count] : due)
            compose(LogLevel::info, __LINE__, category, leftOutSummary(count, options_.categoryLinesPerSecond));
    } catch (...) {
        // Out of memory: the counts are lost.
    }
}

namespace {
// Lets write skip the mutex for debug lines while nobody reads them. It is just a hint: the reader
// itself is fetched under the mutex.
std::atomic<bool> debugReaderSet{false};
std::mutex debugReaderMutex;
std::shared_ptr<LogDestination::DebugReader> debugReader;
} // namespace

// One reader serves all destinations, and a new one replaces the old. A call already under way on
// another thread holds its own reference and may still finish with the old reader after this
// returns.
void LogDestination::setDebugReader(DebugReader reader) {
    std::lock_guard lock(debugReaderMutex);
    debugReader = reader ? std::make_shared<DebugReader>(std::move(reader)) : nullptr;
    debugReaderSet = debugReader != nullptr;
}

void LogDestination::write(LogLevel level, int line, std::string_view prefix, std::string_view message) noexcept {
    if (level == LogLevel::debug) {
        if (!debugReaderSet.load(std::memory_order_relaxed)) return;
        std::shared_ptr<DebugReader> reader;
        {
            std::lock_guard lock(debugReaderMutex);
            // The copy keeps the reader alive and lets it run outside the lock, so it may itself
            // log a debug line or call setDebugReader without a deadlock.
            reader = debugReader;
        }
        try {
            if (reader) (*reader)(prefix, message);
        } catch (...) {
        }
        return;
    }
    // Never kept: it takes no share of its category's rate either.
    if (!logger_) return;
    // The header and other lines without a category are never limited.
    if (options_.categoryLinesPerSecond > 0 && !prefix.empty()) {
        try {
            std::vector<std::pair<std::string, std::uint64_t>> due;
            // Summaries in due are written whether or not this line is admitted, and before it, so
            // they stand ahead of the line that triggered them.
            const bool admitted = admit(prefix, due);
            for (const auto& [category, count] : due)
                compose(LogLevel::info, __LINE__, category, leftOutSummary(count, options_.categoryLinesPerSecond));
            if (!admitted) return;
        } catch (...) {
            return; // out of memory: the line is lost
        }
    }
    compose(level, line, prefix, message);
}

void LogDestination::writeSummary(LogLevel level, int line, std::string_view prefix,
                                  std::string_view message) noexcept {
    // Skips admit, and so neither uses a token nor collects due summaries.
    if (logger_) compose(level, line, prefix, message);
}

void LogDestination::writeKept(LogLevel level, int line, std::string_view prefix, std::string_view message) noexcept {
    if (logger_) compose(level, line, prefix, message, true);
}

// Builds the complete line here, so date and thread are the caller's and not the writer's. Callers
// check logger_ first, as it is used without a test.
void LogDestination::compose(LogLevel level, int line, std::string_view prefix, std::string_view message,
                             bool keep) noexcept {
    try {
        spdlog::memory_buf_t out;
        appendDate(out);
        out.append(std::string_view(" ["));
        out.append(logLevelName(level));
        out.append(std::string_view("] "));
        if (options_.showThread) {
            out.push_back('[');
            appendThreadLabel(out);
            out.append(std::string_view("] "));
        }
        if (options_.showLineNumber) fmt::format_to(fmt::appender(out), "[{}] ", line);
        out.append(std::string_view("> "));
        out.append(prefix);
        out.append(message);
        if (keep) {
            std::lock_guard lock(kept_->mutex);
            // Past the eighth line nothing more is kept, though the line is still queued like any
            // other.
            if (kept_->lines.size() < maximumKeptLines) kept_->lines.emplace_back(out.data(), out.size());
        }
        const auto spdLevel = level == LogLevel::error   ? spdlog::level::err
                              : level == LogLevel::debug ? spdlog::level::debug
                                                         : spdlog::level::info;
        // The async logger copies the text into its queue, so the local buffer may go. The level
        // serves for spdlog's filtering alone; its name is already in the text.
        logger_->log(spdLevel, spdlog::string_view_t(out.data(), out.size()));
    } catch (...) {
        // Out of memory while composing: the line is lost.
    }
}

// Sends a numbered request through the queue and waits until BarrierSink has seen that number or a
// higher one. Covers every destination, since they share the queue.
bool LogDestination::flushAll(std::chrono::milliseconds timeout) {
    Writer& w = writer();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto post = [&w] {
        const std::uint64_t sequence = ++w.requested;
        w.barrier->log(spdlog::level::info, std::to_string(sequence));
        return sequence;
    };
    std::uint64_t sequence = post();
    std::unique_lock lock(w.barrierSink->mutex);
    while (w.barrierSink->lastCompleted < sequence) {
        // Wakes at least every 20 ms even without a notification, because a dropped request would
        // never send one.
        w.barrierSink->done.wait_for(lock, std::chrono::milliseconds(20));
        if (w.barrierSink->lastCompleted >= sequence) break;
        // Tested after a wait, so even a timeout of zero gives the writer one short chance.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // A full queue may have dropped the request itself: ask again.
        if (w.pool->queue_size() == 0) {
            // Released while posting, so that the writer can enter BarrierSink and record its
            // progress. An empty queue may also mean the request is just being handled; the second
            // one then does no harm.
            lock.unlock();
            sequence = post();
            lock.lock();
        }
    }
    return true;
}

// Counts for the whole pool, so the figure covers both logs and the flush requests together.
std::uint64_t LogDestination::droppedLineCount() { return writer().pool->overrun_counter(); }

std::shared_ptr<spdlog::details::thread_pool> LogDestination::writerPool() { return writer().pool; }

std::string LogDestination::currentThreadLabel() {
    spdlog::memory_buf_t out;
    appendThreadLabel(out);
    return std::string(out.data(), out.size());
}

} // namespace kestrin
