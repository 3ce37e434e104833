// The support bundle written from fixture folders and read back by Python's
// zipfile, and the log analysis over fixture log files.
#include "models/settings/support/SupportBundle.h"
#include "models/settings/support/SupportLogAnalysis.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, because an ofstream makes none and would fail without
// a word. An existing file is replaced, and binary mode keeps bytes such as the random noise below
// exactly as given.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that can't be opened reads as an empty string rather than an error, so the tests compare
// with known content or check that the file exists as well.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Takes the names directly in the folder, with links and subfolders under their own names and
// nothing from inside them. The set makes the comparison independent of directory order. A changed
// content doesn't show here, and a missing folder throws.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Entry names of the archive, one a line, as an independent reader sees them;
// then "--", then the content of the named entry.
std::string zipListing(const fs::path& archive, const std::string& shown) {
    // testzip() reads every entry against its checksum, so a damaged archive fails the assertion
    // and ends Python with a non-zero exit code. A name that isn't in the archive prints nothing
    // after the "--" line.
    const auto result = test::runProgram(
        {"python3", "-c",
         "import sys, zipfile\n"
         "z = zipfile.ZipFile(sys.argv[1])\n"
         "assert z.testzip() is None\n"
         "print('\\n'.join(sorted(z.namelist())))\n"
         "print('--')\n"
         "sys.stdout.write(z.read(sys.argv[2]).decode() if sys.argv[2] in z.namelist() else '')\n",
         archive.string(), shown});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

TEST(SupportBundleName, IsTheDateAndTimeInTheFileNameForm) {
    // Single-digit month, day and minute show the zero padding, and the colons of 14:03:59 become
    // hyphens in the name.
    const QDateTime now(QDate(2024, 5, 1), QTime(14, 3, 59), QTimeZone::systemTimeZone());
    EXPECT_EQ(supportbundle::fileName(now).toStdString(), "KestrinLogs-2024-05-01 14-03-59.KestrinLog");
}

class SupportBundleTest : public test::TempFolder {
protected:
    fs::path logs() const { return folder() / "Support" / "Logs"; }
    fs::path crashes() const { return folder() / "Crash Reports"; }
    fs::path out() const { return folder() / "Out"; }
    supportbundle::Sources sources() {
        supportbundle::Sources s;
        s.logsFolder = logs();
        s.deviceSettingsFile = folder() / "Device" / "DeviceSettings.dat";
        s.crashReportsFolder = crashes();
        return s;
    }
    // The base class goes first, since every path here is built from its folder(). Each test then
    // starts from the same two logs, one settings file and a mix of reports, of which only two
    // belong in the bundle.
    void SetUp() override {
        TempFolder::SetUp();
        writeFile(logs() / "KestrinLog1.log", "2024-05-01 14:03:59.120 [Info] [System] Launch\n");
        writeFile(logs() / "KestrinDeviceLog1.log", "2024-05-01 14:04:00.000 [Info] [Device] eth0\n");
        writeFile(folder() / "Device" / "DeviceSettings.dat", "{\"onboarding\":0}");
        writeFile(crashes() / "Kestrin-3f2a.crash", "crash one");
        writeFile(crashes() / "Kestrin-3f2b.ips", "crash two");
        // Three files to be left out, each for its own reason: the right extension with another
        // prefix, neither prefix nor extension, and a fitting name one level too deep.
        writeFile(crashes() / "Other-1.ips", "another application's");
        writeFile(crashes() / "notes.txt", "not a report");
        writeFile(crashes() / "Kestrin-old" / "Kestrin-1.crash", "in a subfolder");
        // The output folder has to exist beforehand: a write into a missing one fails, as a test
        // below shows.
        fs::create_directories(out());
    }
};

TEST_F(SupportBundleTest, TheBundleHoldsTheLogsAndCopiesThatAreRemovedAfterwards) {
    // A leftover of an earlier crash stays as it is and is zipped as it is.
    writeFile(logs() / "Kestrin-leftover.crash", "left over");
    // The same name in both folders with different content, so that the text read back from the
    // archive tells which of the two was zipped.
    writeFile(crashes() / "Kestrin-leftover.crash", "newer report");
    // A link planted in the logs folder is not followed into the bundle.
    fs::create_symlink("/etc/hostname", logs() / "planted.log");
    // Taken after the leftover and the link are in place, so both must still be there at the end
    // and only the bundle's own copies may disappear.
    const auto before = listing(logs());

    const auto result = supportbundle::write(out(), sources());
    ASSERT_TRUE(result.bundle.has_value()) << result.error;
    EXPECT_TRUE(fs::exists(*result.bundle));
    EXPECT_EQ(listing(logs()), before) << "the logs folder ends as it was";
    EXPECT_EQ(readFile(logs() / "Kestrin-leftover.crash"), "left over");

    // The logs, the settings copy and the application's own reports; no
    // other application's report, nothing from a subfolder, nothing else.
    const std::string zipped = zipListing(*result.bundle, "Kestrin-leftover.crash");
    // The first "--" is the separator, because the entry names hold single hyphens only. Adding 3
    // further down skips the two hyphens and the newline.
    const std::string names = zipped.substr(0, zipped.find("--"));
    EXPECT_EQ(names,
              "DeviceSettings.dat\nKestrin-3f2a.crash\nKestrin-3f2b.ips\nKestrin-leftover.crash\n"
              "KestrinDeviceLog1.log\nKestrinLog1.log\n");
    EXPECT_EQ(zipped.substr(zipped.find("--") + 3), "left over");
}

TEST_F(SupportBundleTest, AFolderThatCannotBeWrittenGivesTheReasonAndLeavesNoCopies) {
    // The failing path has to clean up too: whatever was copied next to the logs must be gone when
    // the error is returned.
    const auto before = listing(logs());
    const auto result = supportbundle::write(folder() / "missing" / "deeper", sources());
    EXPECT_FALSE(result.bundle.has_value());
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(listing(logs()), before);
}

TEST_F(SupportBundleTest, AFailedWriteKeepsABundleOfTheSameName) {
    test::SmallDisk disk(64 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    // One fixed time for both writes gives both bundles the same file name, so the second one aims
    // at the first.
    const QDateTime now(QDate(2024, 5, 1), QTime(14, 3, 59));
    const auto first = supportbundle::write(disk.folder(), sources(), now);
    ASSERT_TRUE(first.bundle.has_value()) << first.error;
    const std::string before = readFile(*first.bundle);

    // Logs that make the new bundle larger than the one there, on a full volume.
    std::string noise(32 * 1024, '\0');
    // Random bytes hardly compress, so 32 KB of noise stays about that size in the archive. The
    // fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    for (auto& byte : noise) byte = char(random());
    writeFile(logs() / "KestrinLog2.log", noise);
    // Filled only after the first bundle is written. The noise itself lies in the logs folder,
    // outside the small disk.
    disk.fill();
    const auto again = supportbundle::write(disk.folder(), sources(), now);
    EXPECT_FALSE(again.bundle.has_value());
    EXPECT_FALSE(again.error.empty());
    EXPECT_TRUE(fs::exists(*first.bundle));
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two binary archives.
    EXPECT_TRUE(readFile(*first.bundle) == before);
    // Just the old bundle and the file that fills the disk: no half-written archive may stay
    // behind under another name.
    EXPECT_EQ(listing(disk.folder()), (std::set<std::string>{first.bundle->filename().string(), "filler"}));
}

// ---- Log analysis ----

class SupportAnalysisTest : public test::TempFolder {};

TEST_F(SupportAnalysisTest, FindsLaunchUptimesAndLowDiskReportsNewestFirst) {
    const fs::path logs = folder() / "Logs";
    // Two of these lines count: 09:00 gives "2 hours" and 09:30 gives "1.2 GB left", the text
    // after the keyword. The others are an empty line, a keyword with nothing after it, a date
    // with month 13, and an uptime logged as Debug instead of Info.
    writeFile(logs / "KestrinLog1.log",
              "2024-05-01 09:00:00.000 [Info] [System] Device OS: Debian 12, CPU Count: 8, Memory: 16 GB, System Uptime: 2 hours\n"
              "2024-05-01 09:30:00.000 [Error] [Recording] Recording stopped: low disk space 1.2 GB left\n"
              "\n"
              "2024-05-01 09:40:00.000 [Info] [Recording] Stop for low disk space \n"
              "2024-13-45 09:50:00.000 [Info] [System] forged System Uptime: 3 days\n"
              "2024-05-01 10:00:00.000 [Debug] [System] System Uptime: not info\n");
    writeFile(logs / "KestrinLog2.log",
              "2024-05-02 08:00:00.000 [Info] [System] Device OS: Debian 12, System Uptime: 5 minutes\n");
    // No second bracketed field, and bytes that aren't valid UTF-8: the line must yield no finding
    // and must not stop the analysis.
    writeFile(logs / "KestrinLog3.log", std::string("2024-05-03 08:00:00.000 [Info] System Uptime: \xff\xfe\n"));
    // Wrong prefix here, wrong extension in the next file. Both carry the latest date, so if
    // either were read it would come first in the list.
    writeFile(logs / "Other.log", "2024-05-04 08:00:00.000 [Info] [System] x System Uptime: other file\n");
    writeFile(logs / "KestrinLog4.txt", "2024-05-04 08:00:00.000 [Info] [System] x System Uptime: other kind\n");

    std::vector<double> shares;
    const auto findings = Support::analyze(logs, [&](double share) { shares.push_back(share); });
    ASSERT_TRUE(findings.listed);
    ASSERT_EQ(findings.systemBootTimes.size(), 2u);
    EXPECT_EQ(findings.systemBootTimes[0].entry, QStringLiteral("Uptime 5 minutes"));
    EXPECT_EQ(findings.systemBootTimes[0].date.date(), QDate(2024, 5, 2));
    EXPECT_EQ(findings.systemBootTimes[1].entry, QStringLiteral("Uptime 2 hours"));
    EXPECT_NE(findings.systemBootTimes[0].id, findings.systemBootTimes[1].id);
    ASSERT_EQ(findings.diskSpaces.size(), 1u) << "the keyword at the line's end is no report";
    EXPECT_EQ(findings.diskSpaces[0].entry, QStringLiteral("Free Disk Space 1.2 GB left"));
    EXPECT_EQ(findings.diskSpaces[0].date.time(), QTime(9, 30));
    // An empty list would pass both checks below. Equal neighbours are allowed, a step back is
    // not.
    ASSERT_FALSE(shares.empty());
    EXPECT_LE(shares.size(), 110u) << "progress is throttled";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
}

TEST_F(SupportAnalysisTest, TheModelPublishesOnTheMainThreadAndAMissingFolderLeavesTheListsAlone) {
    const fs::path logs = folder() / "Logs";
    writeFile(logs / "KestrinLog1.log", "2024-05-01 09:00:00.000 [Info] [System] System Uptime: 2 hours\n");
    Support support;
    support.analyzeLogs(logs);
    // The flag is already set when analyzeLogs returns, so the wait below can't end before the run
    // has begun.
    EXPECT_TRUE(support.analysisInProgress());
    ASSERT_TRUE(test::spinUntil([&] { return !support.analysisInProgress(); }));
    EXPECT_EQ(support.progress(), 1.0);
    ASSERT_EQ(support.systemBootTimes().size(), 1u);

    // A folder that can't be listed puts the progress back to 0 and keeps the one boot time found
    // before.
    support.analyzeLogs(folder() / "none");
    ASSERT_TRUE(test::spinUntil([&] { return !support.analysisInProgress(); }));
    EXPECT_EQ(support.progress(), 0.0);
    EXPECT_EQ(support.systemBootTimes().size(), 1u);

    // An existing folder without logs is a completed run instead: progress reaches 1 and the
    // earlier result is replaced by an empty list.
    fs::path empty = folder() / "Empty";
    fs::create_directories(empty);
    support.analyzeLogs(empty);
    ASSERT_TRUE(test::spinUntil([&] { return !support.analysisInProgress(); }));
    EXPECT_EQ(support.progress(), 1.0);
    EXPECT_TRUE(support.systemBootTimes().empty());
}

} // namespace
} // namespace kestrin
