#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"
#include "support/CheckedBuild.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

using test::readText;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StoredFileWrite : public test::TempFolder {};

TEST_F(StoredFileWrite, ReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporary) {
    const auto file = folder() / "Settings.dat";
    ASSERT_EQ(storedfile::writeAtomically(file, "first"), std::nullopt);
    ::chmod(file.c_str(), 0600);
    ASSERT_EQ(storedfile::writeAtomically(file, "second"), std::nullopt);
    EXPECT_EQ(readText(file), "second");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"Settings.dat"});
}

// A device put in the file's place (here through a link to /dev/zero, whose
// mode is 0666) hands the new file nothing: it gets the mode a new stored
// file gets.
TEST_F(StoredFileWrite, AFileReplacedThroughALinkToADeviceGetsTheModeOfANewFile) {
    struct Umask {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask;
    const auto fresh = folder() / "Fresh.dat";
    ASSERT_EQ(storedfile::writeAtomically(fresh, "new"), std::nullopt);
    struct stat made {};
    ASSERT_EQ(::stat(fresh.c_str(), &made), 0);

    const auto file = folder() / "Settings.dat";
    fs::create_symlink("/dev/zero", file);
    ASSERT_EQ(storedfile::writeAtomically(file, "second"), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, made.st_mode & 07777);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(readText(file), "second");
}

TEST_F(StoredFileWrite, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    const auto file = folder() / "missing-folder" / "Settings.dat";
    const auto failure = storedfile::writeAtomically(file, "data");
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("could not be created"), std::string::npos) << *failure;
}

// A full disk must never turn a stored file into an empty or partial one.
TEST(StoredFileFullDisk, KeepsTheOldFileAndSucceedsOnceSpaceIsFree) {
    test::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.mounted()) << "a small tmpfs is needed (run inside the test namespace): " << disk.error();
    const auto file = disk.folder() / "DeviceSettings.dat";
    const std::string old(3000, 'o');
    ASSERT_EQ(storedfile::writeAtomically(file, old), std::nullopt);

    disk.fill();
    const std::string bigger(20000, 'n');
    const auto failure = storedfile::writeAtomically(file, bigger);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("No space left"), std::string::npos) << *failure;
    EXPECT_EQ(readText(file), old);
    EXPECT_EQ(namesIn(disk.folder()), (std::vector<std::string>{"DeviceSettings.dat", "filler"}));

    disk.removeFiller();
    EXPECT_EQ(storedfile::writeAtomically(file, bigger), std::nullopt);
    EXPECT_EQ(readText(file), bigger);
}

// New files (stills): an existing name is never replaced, and a failed write
// leaves no file at all, not a partial one.
TEST_F(StoredFileWrite, NewFileNeverReplacesAnExistingOne) {
    const auto file = folder() / "Still.jpg";
    bool taken = true;
    ASSERT_EQ(storedfile::writeNewFile(file, "first", taken), std::nullopt);
    EXPECT_FALSE(taken);
    const auto failure = storedfile::writeNewFile(file, "second", taken);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(taken);
    EXPECT_EQ(readText(file), "first");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"Still.jpg"});
}

// Taken names cost a link each, never another copy of the bytes: 500 taken
// names and a 4 MB still would otherwise write and sync 2 GB.
TEST_F(StoredFileWrite, NewFileFindsTheFirstFreeNameWithoutRewritingTheBytes) {
    const auto candidate = [&](int attempt) { return folder() / fmt::format("Still {}.jpg", attempt); };
    for (int i = 1; i <= 500; ++i) std::ofstream(candidate(i)) << "old " << i;
    const std::string bytes(4 * 1024 * 1024, 'j');
    fs::path written;
    const auto started = std::chrono::steady_clock::now();
    const auto failure = storedfile::writeNewFile(candidate, 1000, bytes, written);
    // The checked builds run many times slower with an allocator of their own; there the outcome alone counts.
    if (!test::checkedBuild) {
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    }
    ASSERT_FALSE(failure.has_value()) << *failure;
    EXPECT_EQ(written, candidate(501));
    EXPECT_EQ(readText(written), bytes);
    EXPECT_EQ(readText(candidate(7)), "old 7");
    EXPECT_EQ(namesIn(folder()).size(), 501u) << "a temporary file was left behind";

    fs::path none;
    const auto full = storedfile::writeNewFile(candidate, 3, "x", none);
    ASSERT_TRUE(full.has_value());
    EXPECT_NE(full->find("every name"), std::string::npos);
    EXPECT_EQ(namesIn(folder()).size(), 501u);
}

TEST(StoredFileFullDisk, NewFileOnAFullDiskLeavesNothingBehind) {
    test::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.mounted()) << "a small tmpfs is needed (run inside the test namespace): " << disk.error();
    disk.fill();
    bool taken = true;
    const auto failure = storedfile::writeNewFile(disk.folder() / "Still.jpg", std::string(20000, 's'), taken);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(taken);
    EXPECT_EQ(namesIn(disk.folder()), std::vector<std::string>{"filler"});
}

long peakResidentKilobytes() {
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Written in blocks so that making the file does not itself raise the peak.
void writeRepeated(const fs::path& file, const std::string& head, char fill, std::size_t count,
                   const std::string& tail) {
    std::ofstream out(file, std::ios::binary);
    out << head;
    const std::string block(1 << 20, fill);
    for (std::size_t left = count; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), std::streamsize(n));
        left -= n;
    }
    out << tail;
}

struct HostileFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason; // a part of the refusal's text
};

void PrintTo(const HostileFile& file, std::ostream* out) { *out << file.name; }

class StoredJsonRead : public test::TempFolder, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(StoredJsonRead, RefusesHostileFilesQuicklyAndWithoutGrowingMemory) {
    const auto file = folder() / "DeviceSettings.dat";
    GetParam().make(file);
    const long before = peakResidentKilobytes();
    const auto started = std::chrono::steady_clock::now();
    try {
        storedfile::readJson(file);
        FAIL() << "accepted " << GetParam().name;
    } catch (const StoredFileUnreadable& refused) {
        EXPECT_NE(std::string(refused.what()).find(GetParam().reason), std::string::npos) << refused.what();
    }
    // The checked builds run many times slower with an allocator of their own; there the outcome alone counts.
    if (!test::checkedBuild) {
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_LT(peakResidentKilobytes() - before, 64 * 1024);
    }
}

const std::size_t MB = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredJsonRead,
    ::testing::Values(
        HostileFile{"200 MB of [", [](const fs::path& f) { writeRepeated(f, "", '[', 200 * MB, ""); }, "larger than"},
        HostileFile{"10 MB of [", [](const fs::path& f) { writeRepeated(f, "", '[', 10 * MB, ""); }, "nested deeper"},
        HostileFile{"deep objects",
                    [](const fs::path& f) {
                        std::ofstream out(f);
                        for (int i = 0; i < 100000; ++i) out << "{\"a\":";
                    },
                    "nested deeper"},
        HostileFile{"a 17 MB string", [](const fs::path& f) { writeRepeated(f, "{\"a\":\"", 'x', 17 * MB, "\"}"); },
                    "larger than"},
        HostileFile{"a 20 MB valid file",
                    [](const fs::path& f) { writeRepeated(f, "[", ' ', 20 * MB, "1]"); }, "larger than"},
        HostileFile{"NUL bytes",
                    [](const fs::path& f) {
                        std::ofstream out(f, std::ios::binary);
                        out.write("{\"a\":\0\0\0}", 9);
                    },
                    "not valid JSON"},
        HostileFile{"an object of 100,000 keys",
                    [](const fs::path& f) {
                        std::ofstream out(f);
                        out << "{";
                        for (int i = 0; i < 100000; ++i) out << (i ? "," : "") << "\"k" << i << "\":0";
                        out << "}";
                    },
                    "more than 4096 members"},
        HostileFile{"16 MB of empty strings",
                    [](const fs::path& f) {
                        std::ofstream out(f, std::ios::binary);
                        out << "[\"\"";
                        const std::string block = [] {
                            std::string b;
                            for (int i = 0; i < 100000; ++i) b += ",\"\"";
                            return b;
                        }();
                        for (std::size_t written = 0; written + block.size() < 16 * MB; written += block.size()) out << block;
                        out << "]";
                    },
                    "more than 500000 values"},
        HostileFile{"a folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"}),
    [](const auto& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(StoredJsonParse, AcceptsNestingUpToTheLimitAndLargeValidFilesWithinIt) {
    const std::string deep = std::string(64, '[') + std::string(64, ']');
    EXPECT_NO_THROW(storedfile::parseJson(deep));
    EXPECT_THROW(storedfile::parseJson("[" + deep + "]"), StoredFileUnreadable);
    const std::string big = "{\"a\":\"" + std::string(8 * MB, 'x') + "\"}";
    EXPECT_EQ(storedfile::parseJson(big)["a"].get<std::string>().size(), 8 * MB);
}

// Many wide objects within the limits (their read time is measured in
// bench/StoredJsonBench.cpp).
TEST(StoredJsonParse, ReadsWideObjectsKeepingFirstPlaceAndLastValueOfARepeatedKey) {
    std::string text = "[";
    for (int object = 0; object < 100; ++object) {
        text += object ? ",{" : "{";
        for (int key = 0; key < 4096; ++key) text += fmt::format("{}\"k{}\":{}", key ? "," : "", key, key);
        text += ",\"k7\":\"last\"}";
    }
    text += "]";
    const auto parsed = storedfile::parseJson(text);
    ASSERT_EQ(parsed.size(), 100u);
    const auto& last = parsed.back();
    ASSERT_EQ(last.size(), 4096u);
    EXPECT_EQ(std::next(last.begin(), 7).key(), "k7");
    EXPECT_EQ(last["k7"], "last");
    EXPECT_EQ(last["k4095"], 4095);
    EXPECT_EQ(storedfile::parseJson(R"({"b":1,"a":[true,null,2.5,-3,"x"],"b":{"c":{}}})").dump(),
              R"({"b":{"c":{}},"a":[true,null,2.5,-3,"x"]})");
    EXPECT_THROW(storedfile::parseJson("{\"a\":1} x"), StoredFileUnreadable);
    EXPECT_THROW(storedfile::parseJson(""), StoredFileUnreadable);
}

class StoredFileFifo : public test::TempFolder {};

// A FIFO in place of a stored file is refused at once, never waited on.
TEST_F(StoredFileFifo, IsRefusedWithoutWaitingForAWriter) {
    for (const char* name : {"DeviceSettings.dat", "Version.json", "Show.kestrin"}) {
        const auto fifo = folder() / name;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        auto reading = std::async(std::launch::async, [fifo] {
            try {
                storedfile::readJson(fifo);
                return std::string("accepted");
            } catch (const std::exception& refused) {
                return std::string(refused.what());
            }
        });
        if (reading.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": still waiting for the FIFO after 2 s";
            // A writer end lets the blocked open return, so the test can end.
            const int unblock = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
            reading.wait();
            ::close(unblock);
        }
        EXPECT_NE(reading.get().find("not a regular file"), std::string::npos) << name;
    }
}

class MoveAside : public test::TempFolder {};

TEST_F(MoveAside, KeepsEveryUnreadableCopy) {
    const auto file = folder() / "DeviceSettings.dat";
    std::vector<fs::path> moved;
    for (int i = 0; i < 3; ++i) {
        std::ofstream(file) << "bad " << i;
        const auto target = storedfile::moveAside(file);
        ASSERT_TRUE(target.has_value());
        moved.push_back(*target);
        EXPECT_FALSE(fs::exists(file));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(readText(moved[std::size_t(i)]), "bad " + std::to_string(i));
    EXPECT_NE(moved[0], moved[1]);
    EXPECT_NE(moved[1], moved[2]);
    EXPECT_EQ(storedfile::moveAside(folder() / "absent.dat"), std::nullopt);
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// Every finite float written in its shortest form reads back as itself, the
// largest ones included, whose text reads a little beyond them; a number that
// rounds to no finite float is refused.
TEST(StoredJsonFloat, EveryFiniteFloatSurvivesItsShortestTextAndNothingBeyondIsTaken) {
    const float cases[] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), -60.0f,
                           0.016666668f, std::numeric_limits<float>::denorm_min(), -0.0f};
    for (const float value : cases) {
        const auto text = stored::number(value, "gate").dump();
        EXPECT_EQ(stored::toFloat(stored::Json::parse(text), "gate"), value) << text;
    }
    for (const char* text : {"3.4028236e38", "-3.5e38", "1e39"})
        EXPECT_THROW(stored::toFloat(stored::Json::parse(text), "gate"), StoredValueError) << text;
}

} // namespace
} // namespace kestrin
