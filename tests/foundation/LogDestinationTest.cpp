#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "foundation/SerialQueue.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <fmt/format.h>
#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/sinks/base_sink.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace kestrin {
namespace {
namespace fs = std::filesystem;

using test::linesOf;
using test::readText;

void writeFile(const fs::path& path, const std::string& text, std::uintmax_t size = 0) {
    std::ofstream(path, std::ios::binary) << text;
    if (size > 0) fs::resize_file(path, size);
}

bool matches(const std::string& pattern, const std::string& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)))
        .match(QString::fromStdString(text))
        .hasMatch();
}

const std::string datePattern = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})";

LogDestination::Options optionsFor(const fs::path& folder, std::string baseName = "KestrinLog", bool threadAndLine = true) {
    LogDestination::Options o;
    o.identifier = "test." + baseName + ".fileDestination";
    o.folder = folder;
    o.baseName = std::move(baseName);
    o.showThread = threadAndLine;
    o.showLineNumber = threadAndLine;
    o.processLine = LogDestination::processHeaderLine("kestrin", "2.1.0", "123", 4242);
    return o;
}

std::shared_ptr<LogDestination> openAndFlush(const LogDestination::Options& options) {
    auto destination = LogDestination::make(options);
    EXPECT_TRUE(Log::flush());
    return destination;
}

class LogDestinationTest : public test::TempFolder {
protected:
    fs::path logs() const { return folder() / "Support" / "Logs"; }
    fs::path file(int n, const std::string& base = "KestrinLog") const {
        return LogDestination::numberedFile(logs(), base, n);
    }
};

// ---- Rotation at creation ----

struct RotationCase {
    const char* name;
    std::map<int, std::uintmax_t> before;     // file number -> size (its content names it)
    std::map<int, std::string> after;         // file number -> the old file now there ("new" for a fresh file 1)
    bool marker;                              // "Started Kestrin" at the start of this run's part of file 1
};

class LogRotationTest : public LogDestinationTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(LogRotationTest, ShiftsNumberedFiles) {
    const RotationCase& c = GetParam();
    fs::create_directories(logs());
    for (const auto& [number, size] : c.before) writeFile(file(number), "old" + std::to_string(number) + "\n", size);

    auto destination = openAndFlush(optionsFor(logs()));
    ASSERT_TRUE(destination->isOpen());

    for (int n = 1; n <= 6; ++n) {
        const auto expected = c.after.find(n);
        if (expected == c.after.end()) {
            EXPECT_FALSE(fs::exists(file(n))) << "file " << n;
            continue;
        }
        ASSERT_TRUE(fs::exists(file(n))) << "file " << n;
        const std::string text = readText(file(n));
        if (expected->second == "new") {
            EXPECT_EQ(text.rfind("Started Kestrin\n", 0) == 0, c.marker) << text.substr(0, 80);
            EXPECT_LT(text.size(), 1000u);
        } else {
            EXPECT_EQ(text.rfind(expected->second + "\n", 0), 0u) << "file " << n << ": " << text.substr(0, 20);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogRotationTest,
    ::testing::Values(
        RotationCase{"JustBelowThreshold", {{1, 4'999'999}}, {{1, "old1"}}, true},
        RotationCase{"AtThreshold", {{1, 5'000'000}}, {{1, "old1"}}, true},
        RotationCase{"AboveThresholdAllArchives",
                     {{1, 5'000'001}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
                     {{1, "new"}, {2, "old1"}, {3, "old2"}, {4, "old3"}, {5, "old4"}},
                     true},
        RotationCase{"OnlyCurrentFile", {{1, 5'000'001}}, {{1, "new"}, {2, "old1"}}, true},
        RotationCase{"GapInArchives", {{1, 5'000'001}, {3, 0}}, {{1, "new"}, {2, "old1"}, {4, "old3"}}, true},
        RotationCase{"ArchivesWithoutCurrentFile", {{2, 0}, {3, 0}}, {{1, "new"}, {2, "old2"}, {3, "old3"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogDestinationTest, FirstLaunchCreatesFolderAndNewFileWithHeaderOnly) {
    ASSERT_FALSE(fs::exists(logs()));
    auto destination = openAndFlush(optionsFor(logs()));
    ASSERT_TRUE(fs::is_directory(logs()));
    const auto lines = linesOf(file(1));
    ASSERT_EQ(lines.size(), 3u) << readText(file(1));
    const std::string head = datePattern + R"( \[Info\] \[main\] \[\d+\] > )";
    EXPECT_TRUE(matches(head + "kestrin Version: 2\\.1\\.0 Build: 123 PID: 4242", lines[0])) << lines[0];
    EXPECT_TRUE(matches(head + "spdlog 1\\.10\\.\\d+ .* - Level: Debug", lines[1])) << lines[1];
    EXPECT_TRUE(matches(head + "Writing new file file:///.*/Support/Logs/KestrinLog1\\.log", lines[2])) << lines[2];
}

TEST_F(LogDestinationTest, SecondLaunchAppendsMarkerAndHeader) {
    openAndFlush(optionsFor(logs()));
    const std::string first = readText(file(1));
    openAndFlush(optionsFor(logs()));
    const auto lines = linesOf(file(1));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(readText(file(1)).rfind(first, 0), 0u);
    EXPECT_EQ(lines[3], "Started Kestrin");
    EXPECT_TRUE(matches(".* > Appending to existing file file:///.*KestrinLog1\\.log", lines[6])) << lines[6];
}

TEST_F(LogDestinationTest, HeaderLeavesOutMissingBuildParts) {
    EXPECT_EQ(LogDestination::processHeaderLine("kestrin", "", "", 7), "kestrin PID: 7");
    EXPECT_EQ(LogDestination::processHeaderLine("kestrin", "1.0", "", 7), "kestrin Version: 1.0 PID: 7");
    EXPECT_EQ(LogDestination::processHeaderLine("kestrin", "", "9", 7), "kestrin Build: 9 PID: 7");
}

TEST_F(LogDestinationTest, FailedDeleteOfOldestIsNotFatalAndRefusesRotation) {
    fs::create_directories(file(5) / "occupied"); // a non-empty folder cannot be deleted as a file
    writeFile(file(1), "old1\n", 5'000'001);
    writeFile(file(2), "old2\n");
    writeFile(file(3), "old3\n");
    writeFile(file(4), "old4\n");

    auto destination = openAndFlush(optionsFor(logs()));
    ASSERT_TRUE(destination->isOpen());
    // Every later move would replace a file, so nothing moves and run appends.
    EXPECT_TRUE(fs::is_directory(file(5)));
    EXPECT_EQ(readText(file(4)), "old4\n");
    EXPECT_EQ(readText(file(3)), "old3\n");
    EXPECT_EQ(readText(file(2)), "old2\n");
    EXPECT_GT(fs::file_size(file(1)), 5'000'001u);
    EXPECT_EQ(readText(file(1)).find("Started Kestrin\n", 5'000'000), 5'000'001u);
}

TEST_F(LogDestinationTest, RotatedFileCarriesItsAttributesWhereSupported) {
    fs::create_directories(logs());
    writeFile(file(1), "old1\n", 5'000'001);
    const bool supported = ::setxattr(file(1).c_str(), "user.probe", "1", 1, 0) == 0;
    const auto before = std::chrono::system_clock::now();
    openAndFlush(optionsFor(logs()));
    ASSERT_EQ(readText(file(2)).rfind("old1\n", 0), 0u); // rotation also when attributes fail
    if (!supported) GTEST_SKIP() << "this file system has no user attributes";

    char value[128] = {};
    ssize_t length = ::getxattr(file(2).c_str(), "user.kestrin.log.destination", value, sizeof value - 1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(value, std::size_t(length)), "test.KestrinLog.fileDestination");
    length = ::getxattr(file(2).c_str(), "user.kestrin.log.rotated", value, sizeof value - 1);
    ASSERT_GT(length, 0);
    const double seconds = std::stod(std::string(value, std::size_t(length)));
    const double expected = std::chrono::duration<double>(before.time_since_epoch()).count();
    EXPECT_NEAR(seconds, expected, 5.0);
}

TEST_F(LogDestinationTest, TheTwoFileSetsNeverTouchEachOther) {
    fs::create_directories(logs());
    writeFile(file(1), "app1\n", 5'000'001);
    writeFile(file(2), "app2\n");
    writeFile(file(1, "KestrinDeviceLog"), "dev1\n");

    openAndFlush(optionsFor(logs(), "KestrinDeviceLog", false));
    EXPECT_EQ(readText(file(1)).substr(0, 5), "app1\n");
    EXPECT_EQ(fs::file_size(file(1)), 5'000'001u);
    EXPECT_FALSE(fs::exists(file(2, "KestrinDeviceLog")));

    writeFile(file(1, "KestrinDeviceLog"), "dev1\n", 5'000'001);
    openAndFlush(optionsFor(logs()));
    EXPECT_EQ(readText(file(2)).substr(0, 5), "app1\n");
    EXPECT_EQ(readText(file(3)), "app2\n");
    EXPECT_EQ(fs::file_size(file(1, "KestrinDeviceLog")), 5'000'001u);
    EXPECT_FALSE(fs::exists(file(2, "KestrinDeviceLog")));
}

TEST_F(LogDestinationTest, UnopenableFileWritesNothingAndDoesNotThrow) {
    fs::create_directories(file(1)); // a folder where the file should be
    auto destination = LogDestination::make(optionsFor(logs()));
    EXPECT_FALSE(destination->isOpen());
    destination->write(LogLevel::error, 1, "dropped");
    EXPECT_TRUE(Log::flush());
}

// A FIFO where file 1 belongs would hang the start (and kill the process
// once a reader came and went), a link could send the lines to a device or
// another file: each is set aside with a line, and a new regular file takes
// its place.
TEST_F(LogDestinationTest, SomethingOtherThanARegularFileIsSetAsideForANewFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> make;
    };
    const std::vector<Case> cases{
        {"fifo", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"link to a device", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); }},
        {"link to a file", [](const fs::path& f, const fs::path& other) {
             writeFile(other, "someone else's\n");
             fs::create_symlink(other, f);
         }},
        {"dangling link", [](const fs::path& f, const fs::path& other) { fs::create_symlink(other / "gone", f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(logs());
        fs::create_directories(logs());
        const fs::path elsewhere = folder() / "elsewhere.txt";
        fs::remove(elsewhere);
        c.make(file(1), elsewhere);
        auto destination = openAndFlush(optionsFor(logs()));
        ASSERT_TRUE(destination->isOpen());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file(1))));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(logs())) {
            if (entry.path().filename().string().starts_with("KestrinLog1.log.unreadable-")) aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(aside[0])));
        const auto lines = linesOf(file(1));
        ASSERT_EQ(lines.size(), 4u) << readText(file(1));
        EXPECT_NE(lines[2].find("Writing new file"), std::string::npos) << lines[2];
        EXPECT_NE(lines[3].find("[Error]"), std::string::npos) << lines[3];
        EXPECT_NE(lines[3].find("> [File] " + file(1).string() + " was not a regular file and was set aside as " +
                                aside[0].filename().string()),
                  std::string::npos)
            << lines[3];
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(readText(elsewhere), "someone else's\n");
        }
    }
}

// ---- Rate of one category ----

// A peer flooding one kind of line (200,000 OSC actions lines of 600 bytes,
// twenty seconds of the probe's 10,000 a second) once rotated all five files
// away, the launch lines with them. A category now writes a burst, then its
// rate; the rest is counted in one summary a second, and other categories
// keep their own budget.
TEST_F(LogDestinationTest, AFloodOfOneCategoryIsSummarisedAndKeepsTheLaunchLines) {
    auto options = optionsFor(logs());
    options.sizeLimit = 2'000'000;
    auto destination = openAndFlush(options);
    destination->writeKept(LogLevel::info, 1, "[System] ", "Launched Kestrin");
    const std::string peerText(580, 'p');
    const int flood = 200'000;
    const auto started = std::chrono::steady_clock::now();
    for (int n = 0; n < flood; ++n) {
        destination->write(LogLevel::info, 2, "[OSC Actions] ", "Set show name to " + peerText);
        if (n % 1000 == 0) destination->write(LogLevel::info, 3, "[Recording] ", fmt::format("still here {}", n));
        if (n % 10'000 == 0) {
            ASSERT_TRUE(Log::flush());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The last count comes with the next line once its second is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    destination->write(LogLevel::info, 4, "[System] ", "after the flood");
    ASSERT_TRUE(Log::flush());

    EXPECT_FALSE(fs::exists(file(2))) << "the flood rotated the log";
    const auto lines = linesOf(file(1));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[3].ends_with("> [System] Launched Kestrin")) << lines[3];
    EXPECT_TRUE(lines.back().ends_with("> [System] after the flood")) << lines.back();
    std::uint64_t written = 0;
    std::uint64_t summarised = 0;
    int recordingLines = 0;
    const QRegularExpression summary(QStringLiteral("> \\[OSC Actions\\] Left out (\\d+) lines? of this kind, more than 20 a second$"));
    for (const auto& line : lines) {
        if (line.find("> [OSC Actions] Set show name to ") != std::string::npos) ++written;
        if (line.find("> [Recording] still here ") != std::string::npos) ++recordingLines;
        if (const auto match = summary.match(QString::fromStdString(line)); match.hasMatch())
            summarised += match.captured(1).toULongLong();
    }
    EXPECT_EQ(written + summarised, std::uint64_t(flood));
    EXPECT_LE(double(written), options.categoryBurst + options.categoryLinesPerSecond * (seconds + 0.5));
    EXPECT_EQ(recordingLines, flood / 1000);
    std::cout << "[ figures  ] " << flood << " lines in " << seconds << " s: " << written << " written, " << summarised
              << " summarised, file 1 of " << fs::file_size(file(1)) << " bytes\n";
}

// The count of a flood's last second is still waiting when the program
// quits: the quit writes it, so nothing left out goes uncounted.
TEST_F(LogDestinationTest, AQuitWritesTheCountsStillWaitingForTheirSecond) {
    auto destination = openAndFlush(optionsFor(logs()));
    const auto& options = optionsFor(logs());
    const int flood = static_cast<int>(options.categoryBurst) + 500;
    for (int n = 0; n < flood; ++n) destination->write(LogLevel::info, 2, "[OSC Actions] ", "Set show name to x");
    destination->writeLeftOutSummaries();
    destination->writeLeftOutSummaries(); // nothing waits any more: no second line
    ASSERT_TRUE(Log::flush());
    std::uint64_t written = 0, summarised = 0;
    int summaries = 0;
    const QRegularExpression summary(QStringLiteral("> \\[OSC Actions\\] Left out (\\d+) lines? of this kind"));
    for (const auto& line : linesOf(file(1))) {
        if (line.find("> [OSC Actions] Set show name to ") != std::string::npos) ++written;
        if (const auto match = summary.match(QString::fromStdString(line)); match.hasMatch()) {
            summarised += match.captured(1).toULongLong();
            ++summaries;
        }
    }
    EXPECT_EQ(written + summarised, std::uint64_t(flood));
    EXPECT_GT(summarised, 0u);
    EXPECT_EQ(summaries, 1);
}

// A line that counts what its caller held back (the OSC actions' dropped
// commands) is written even when the category has spent its burst.
TEST_F(LogDestinationTest, ASummaryOfTheCallersOwnIsWrittenPastTheCategorysLimit) {
    auto destination = openAndFlush(optionsFor(logs()));
    const int burst = static_cast<int>(optionsFor(logs()).categoryBurst);
    for (int n = 0; n < burst + 50; ++n) destination->write(LogLevel::info, 2, "[OSC Actions] ", "Set show number");
    destination->write(LogLevel::info, 3, "[OSC Actions] ", "a line past the limit");
    destination->writeSummary(LogLevel::info, 4, "[OSC Actions] ", "Dropped 7 commands");
    ASSERT_TRUE(Log::flush());
    const auto lines = linesOf(file(1));
    const auto has = [&](const std::string& tail) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(tail); });
    };
    EXPECT_FALSE(has("> [OSC Actions] a line past the limit"));
    EXPECT_TRUE(has("> [OSC Actions] Dropped 7 commands"));
}

// ---- Rotation while running ----

// A flood during a show must not fill the disk: the line that takes file 1
// past the limit is the last one in it, the next ones start a new file 1
// (which begins with the launch record again), the older files shift up as
// at start-up and the oldest goes.
TEST_F(LogDestinationTest, FilePassingItsLimitWhileRunningRotates) {
    fs::create_directories(logs());
    for (int n = 3; n <= 5; ++n) writeFile(file(n), "old" + std::to_string(n) + "\n");
    auto options = optionsFor(logs());
    options.sizeLimit = 20'000;
    auto destination = openAndFlush(options);
    destination->writeKept(LogLevel::info, 1, "[System] ", "Launched Kestrin");
    const std::string filler(100, 'x');
    int written = 0;
    while (!fs::exists(file(2)) && written < 1000) {
        destination->write(LogLevel::info, 1, fmt::format("line {} {}", written++, filler));
        ASSERT_TRUE(Log::flush());
    }
    destination->write(LogLevel::info, 1, "after the rotation");
    ASSERT_TRUE(Log::flush());

    // The line written when file 2 appeared is the first of the new file 1.
    const auto rotated = linesOf(file(2));
    ASSERT_FALSE(rotated.empty());
    EXPECT_NE(rotated.back().find(fmt::format("line {} ", written - 2)), std::string::npos);
    EXPECT_GT(fs::file_size(file(2)), options.sizeLimit);
    EXPECT_LT(fs::file_size(file(2)), options.sizeLimit + 200);
    // The new file starts with this run's launch record (here the process line, as it was written).
    const auto current = linesOf(file(1));
    ASSERT_EQ(current.size(), 4u);
    EXPECT_EQ(current[0], linesOf(file(2))[0]);
    EXPECT_TRUE(current[0].ends_with("> kestrin Version: 2.1.0 Build: 123 PID: 4242")) << current[0];
    EXPECT_TRUE(current[1].ends_with("> [System] Launched Kestrin")) << current[1];
    EXPECT_NE(current[2].find(fmt::format("line {} ", written - 1)), std::string::npos);
    EXPECT_TRUE(current[3].ends_with("> after the rotation"));
    EXPECT_EQ(readText(file(4)), "old3\n");
    EXPECT_EQ(readText(file(5)), "old4\n");
    EXPECT_FALSE(fs::exists(file(6)));
    // The open handle follows the new file.
    EXPECT_EQ(fs::read_symlink(destination->openFileHandlePath()), file(1));
}

TEST_F(LogDestinationTest, DestinationWithoutRotationKeepsGrowingPastTheLimit) {
    auto options = optionsFor(logs());
    options.rotate = false;
    options.sizeLimit = 2'000;
    auto destination = openAndFlush(options);
    for (int i = 0; i < 50; ++i) destination->write(LogLevel::info, 1, std::string(100, 'y'));
    ASSERT_TRUE(Log::flush());
    EXPECT_GT(fs::file_size(file(1)), 5'000u);
    EXPECT_FALSE(fs::exists(file(2)));
}

// ---- Line shapes ----

TEST_F(LogDestinationTest, LinesCarryLocalDateLevelThreadAndLine) {
    auto destination = openAndFlush(optionsFor(logs()));
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    destination->write(LogLevel::error, 77, "[Network] ", "first\nsecond");
    ASSERT_TRUE(Log::flush());
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const auto lines = linesOf(file(1));
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_TRUE(matches(datePattern + R"( \[Error\] \[main\] \[77\] > \[Network\] first)", lines[3])) << lines[3];
    EXPECT_EQ(lines[4], "second"); // written unchanged, over two lines
    const QDateTime stamp = QDateTime::fromString(QString::fromStdString(lines[3].substr(0, 23)), "yyyy-MM-dd HH:mm:ss.zzz");
    ASSERT_TRUE(stamp.isValid());
    EXPECT_GE(stamp, before); // read back as local time
    EXPECT_LE(stamp, after);
}

// The support window and the support team read the dates back as they are:
// Gregorian, ASCII digits, whatever the operator's locale writes.
TEST_F(LogDestinationTest, DatesAreGregorianInASCIIDigitsWhateverTheLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    auto destination = openAndFlush(optionsFor(logs()));
    destination->write(LogLevel::info, 5, "[System] ", "dated");
    ASSERT_TRUE(Log::flush());
    QLocale::setDefault(previous);
    const auto lines = linesOf(file(1));
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    ASSERT_TRUE(matches("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} \\[Info\\] .*> \\[System\\] dated",
                        line))
        << line;
    EXPECT_EQ(line.substr(0, 4), std::to_string(QDate::currentDate().year()));
}

TEST_F(LogDestinationTest, DeviceLinesHaveNoThreadOrLineNumber) {
    auto destination = openAndFlush(optionsFor(logs(), "KestrinDeviceLog", false));
    destination->write(LogLevel::info, 12, "[Device Info] ", "camera");
    ASSERT_TRUE(Log::flush());
    const auto lines = linesOf(file(1, "KestrinDeviceLog"));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(matches(datePattern + R"( \[Info\] > \[Device Info\] camera)", lines.back())) << lines.back();
}

struct ThreadCase {
    const char* name;
    std::function<void(const std::function<void()>&)> runOn;
    std::string expected; // pattern of the thread field
};

TEST_F(LogDestinationTest, ThreadFieldNamesMainNamedThreadQueueOrHandle) {
    auto destination = openAndFlush(optionsFor(logs()));
    const std::vector<ThreadCase> cases = {
        {"main", [](const auto& f) { f(); }, "main"},
        {"queue",
         [](const auto& f) { SerialQueue::named("app.kestrinhq.Kestrin.LogTestQueue")->sync(f); },
         "app\\.kestrinhq\\.Kestrin\\.LogTestQueue"},
        {"named thread",
         [](const auto& f) {
             std::thread([&] {
                 ::pthread_setname_np(::pthread_self(), "log-worker");
                 f();
             }).join();
         },
         "log-worker"},
        {"named thread on a queue",
         [](const auto& f) {
             std::thread([&] {
                 ::pthread_setname_np(::pthread_self(), "log-worker");
                 SerialQueue::Scope scope(SerialQueue::named("app.kestrinhq.Kestrin.LogTestQueue").get());
                 f();
             }).join();
         },
         "log-worker"},
        {"plain thread", [](const auto& f) { std::thread(f).join(); }, "0x[0-9a-f]+"},
    };
    for (const auto& c : cases) {
        c.runOn([&] { destination->write(LogLevel::info, 1, c.name); });
        ASSERT_TRUE(Log::flush());
        const auto lines = linesOf(file(1));
        EXPECT_TRUE(matches(datePattern + " \\[Info\\] \\[" + c.expected + "\\] \\[1\\] > " + c.name, lines.back()))
            << c.name << ": " << lines.back();
    }
}

TEST_F(LogDestinationTest, LinesFromEightThreadsAllArriveInOrderPerThread) {
    auto destination = openAndFlush(optionsFor(logs()));
    constexpr int threads = 8;
    constexpr int perThread = 900; // together below the queue's capacity: nothing may be dropped
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int n = 0; n < perThread; ++n) destination->write(LogLevel::info, 2, fmt::format("t{} n{}", t, n));
        });
    }
    for (auto& w : workers) w.join();
    ASSERT_TRUE(Log::flush());

    std::vector<int> next(threads, 0);
    const QRegularExpression pattern(QString::fromStdString(datePattern + R"( \[Info\] \[0x[0-9a-f]+\] \[2\] > t(\d) n(\d+)$)"));
    int seen = 0;
    for (const auto& line : linesOf(file(1))) {
        const auto match = pattern.match(QString::fromStdString(line));
        if (!match.hasMatch()) continue;
        const int t = match.captured(1).toInt();
        ASSERT_EQ(match.captured(2).toInt(), next[t]) << "thread " << t << " out of order or lost a line";
        ++next[t];
        ++seen;
    }
    EXPECT_EQ(seen, threads * perThread);
}

// ---- The writer never blocks a caller ----

// Holds the shared writer thread until released.
class StallSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::promise<void> entered;
    std::shared_future<void> release;

protected:
    void sink_it_(const spdlog::details::log_msg&) override {
        entered.set_value();
        release.wait();
    }
    void flush_() override {}
};

TEST_F(LogDestinationTest, FullQueueDropsOldestLinesWithoutBlocking) {
    auto destination = openAndFlush(optionsFor(logs()));
    std::promise<void> release;
    auto sink = std::make_shared<StallSink>();
    sink->release = release.get_future().share();
    auto entered = sink->entered.get_future();
    auto staller = std::make_shared<spdlog::async_logger>("test.stall", sink, LogDestination::writerPool(),
                                                          spdlog::async_overflow_policy::overrun_oldest);
    staller->info("stall");
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    const std::uint64_t droppedBefore = Log::droppedLineCount();
    constexpr int count = int(LogDestination::queueCapacity) * 3;
    auto logging = std::async(std::launch::async, [&] {
        std::chrono::nanoseconds slowest{0};
        for (int n = 0; n < count; ++n) {
            const auto start = std::chrono::steady_clock::now();
            destination->write(LogLevel::info, 3, fmt::format("line {}", n));
            slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
        }
        return slowest;
    });
    const bool finished = logging.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(finished) << "a log call waited for the stalled writer";
    EXPECT_LT(logging.get(), std::chrono::milliseconds(200));
    EXPECT_GE(Log::droppedLineCount() - droppedBefore, std::uint64_t(count) - LogDestination::queueCapacity);

    ASSERT_TRUE(Log::flush());
    const std::string text = readText(file(1));
    EXPECT_NE(text.find(fmt::format("> line {}\n", count - 1)), std::string::npos) << "the newest line was lost";
    EXPECT_EQ(text.find("> line 0\n"), std::string::npos) << "the oldest line was kept";
}

// ---- The process-wide loggers ----

TEST(LogTest, CategoriesWriteTheirPrefixLevelAndOwnLineNumber) {
    Log::networkInfo("category probe A");
    Log::networkError("category probe B");
    Log::networkInfo("category probe C");
    Log::deviceInfo("category probe D");
    ASSERT_TRUE(Log::flush());
    const auto app = linesOf(Log::logger().openFileHandlePath());
    const QRegularExpression line(QString::fromStdString(
        datePattern + R"( \[(Info|Error)\] \[main\] \[(\d+)\] > \[Network\] category probe (\w)$)"));
    std::map<std::string, std::pair<std::string, int>> found;
    for (const auto& text : app) {
        const auto m = line.match(QString::fromStdString(text));
        if (m.hasMatch()) found[m.captured(3).toStdString()] = {m.captured(1).toStdString(), m.captured(2).toInt()};
    }
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found["A"].first, "Info");
    EXPECT_EQ(found["B"].first, "Error");
    EXPECT_EQ(found["A"].second, found["C"].second);
    EXPECT_NE(found["A"].second, found["B"].second);

    const auto device = linesOf(Log::deviceLogger().openFileHandlePath());
    ASSERT_FALSE(device.empty());
    EXPECT_TRUE(matches(datePattern + R"( \[Info\] > \[Device Info\] category probe D)", device.back()))
        << device.back();
    EXPECT_EQ(Log::logger().currentFile().filename(), "KestrinLog1.log");
    EXPECT_EQ(Log::deviceLogger().currentFile().parent_path(), Log::logger().currentFile().parent_path());
    EXPECT_EQ(Log::logger().currentFile().parent_path().filename(), "Logs");
}

} // namespace
} // namespace kestrin
