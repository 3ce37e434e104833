/*
 * Checks when a settings document writes itself to disk, what the file then holds and what a
 * failed write leaves behind. Scheduled saves, debounced or immediate, go through the save
 * handler, while saveNow writes before it returns and does not call it. The tests tell the two
 * paths apart by counting handler calls, and count file replacements with an inotify watch that
 * must exist before the edit under test. A scheduled write is complete once SettingsFolder::flush
 * has run, so files are read after a flush or a saveNow. The last fixture repeats this on a small
 * volume that fills up.
 */
#include "models/settings/PortableSettings.h"

#include "SettingsFolder.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/SmallDisk.h"
#include "TestPaths.h"

#include "foundation/EventStore.h"

#include "models/device/DeviceSettings.h"
#include <functional>
#include "models/layout/widgets/Widget.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/layout/composition/Composition.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <poll.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::SettingsFolder;

// Counts the times a file in a folder is replaced (the atomic writer's
// rename) or written in place.
class FileWrites {
public:
    // Construct this before the edit under test, since inotify reports nothing that happened
    // before the watch was added. The watch covers the whole folder because a rename puts a new
    // inode under the name, which a watch on the old file would miss.
    FileWrites(const fs::path& folder, std::string name) : name_(std::move(name)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    }
    ~FileWrites() { ::close(fd_); }
    // Drains the queue and returns the running total since construction, so a second call includes
    // the hits of the first.
    int count() {
        // read() returns packed records of varying length, and the alignment lets the event header
        // be cast straight onto the bytes.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // The descriptor is non-blocking: an empty queue makes read() return -1, which ends
            // the loop instead of hanging the test.
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event without a name has len 0 and no name bytes to compare. Files under
                // other names in the folder are not counted.
                if (event->len && name_ == event->name) ++count_;
                // len includes the padding after the name, so header plus len lands on the next
                // record.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
};

class PortableSettingsSave : public test::TempFolder {
protected:
    // The flush finishes whatever loading queued before a test sets up its watch, and the handler
    // goes in last, so encodes starts at 0 for the test's own edits.
    void SetUp() override {
        TempFolder::SetUp();
        files.root = folder();
        document = PortableSettings::loadShared(files.root);
        SettingsFolder::flush();
        document->setSaveHandler([this] { ++encodes; });
    }
    // Reads the order back from the file, not from memory: flush, unseal, parse, decode. Without
    // the flush it could read the file from before the last queued write.
    std::vector<QUuid> storedCompositionOrder() {
        SettingsFolder::flush();
        auto stored = PortableSettings::decode(storedfile::parseJson(SettingsFolder::opened(test::readText(files.settings()))));
        std::vector<QUuid> ids;
        for (const auto& c : stored->compositions()) ids.push_back(c->id());
        return ids;
    }
    std::vector<QUuid> compositionOrder() const {
        std::vector<QUuid> ids;
        for (const auto& c : document->compositions()) ids.push_back(c->id());
        return ids;
    }
    // Waits past the debounce interval, so a pending save comes due, and then flushes it to disk.
    // Flushing first would find nothing queued yet.
    void settle() {
        test::spinFor(PortableSettings::persistInterval + 300ms);
        SettingsFolder::flush();
    }

    SettingsFolder files;
    std::unique_ptr<PortableSettings> document;
    // Calls of the save handler, one for each scheduled save that gets as far as encoding. saveNow
    // leaves it unchanged.
    int encodes = 0;
};

TEST_F(PortableSettingsSave, BurstOfEditsIsOneEncodeAndOneWriteOfTheLastState) {
    FileWrites writes(files.portable(), "PortableSettings.dat");
    for (int i = 0; i < 100; ++i) document->moveCompositions({0}, document->compositions().size());
    // Still zero after 100 edits: each one only schedules, and the encode waits for the interval
    // to pass.
    EXPECT_EQ(encodes, 0);
    settle();
    EXPECT_EQ(encodes, 1);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(storedCompositionOrder(), compositionOrder());
}

TEST_F(PortableSettingsSave, ImmediateSaveReplacesThePendingOne) {
    FileWrites writes(files.portable(), "PortableSettings.dat");
    document->moveCompositions({0}, 3);
    // The first argument asks for a save without the debounce; nullopt leaves the show's
    // needs-save flag as it is.
    document->scheduleSave(true, std::nullopt);
    // Waiting out the full interval matters here: if the edit's debounced save were still pending,
    // it would show up as a second encode and a second write.
    settle();
    EXPECT_EQ(encodes, 1);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(storedCompositionOrder(), compositionOrder());
}

TEST_F(PortableSettingsSave, NothingIsWrittenWhileLoadingOrWhenSuppressed) {
    FileWrites writes(files.portable(), "PortableSettings.dat");
    document->moveCompositions({0}, 3);
    // Due while the show loads: dropped.
    document->setLoadingShow(true);
    // The edit above was scheduled before loading began, but its interval ends during loading.
    settle();
    document->moveCompositions({0}, 3);
    document->scheduleSave(true, std::optional<bool>(false));
    // While a show loads, saveNow reports success although it writes nothing, so true does not
    // prove that the file changed.
    EXPECT_TRUE(document->saveNow());
    document->setLoadingShow(false);
    // A second wait after loading has ended shows that the dropped saves are not made up for
    // later.
    settle();
    EXPECT_EQ(writes.count(), 0);

    // Passing true to decode yields a document that does not save. It gets the same folder as the
    // first one, so a write by it would reach the watched file.
    auto suppressed = PortableSettings::decode(document->encode(), true);
    suppressed->setSupportDirectory(files.root);
    suppressed->moveCompositions({0}, 3);
    suppressed->scheduleSave(true, std::nullopt);
    EXPECT_TRUE(suppressed->saveNow());
    settle();
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(PortableSettingsSave, VersionFileIsWrittenOnceARun) {
    fs::remove(files.version());
    document->scheduleSave(true, std::nullopt);
    SettingsFolder::flush();
    // The first save of this document's run already wrote it.
    EXPECT_FALSE(fs::exists(files.version()));

    // The once-a-run state belongs to the document object: a second one decoded from the same
    // content writes the version file on its first save and not on its second.
    auto fresh = PortableSettings::decode(document->encode());
    fresh->setSupportDirectory(files.root);
    ASSERT_TRUE(fresh->saveNow());
    EXPECT_TRUE(fs::exists(files.version()));
    fs::remove(files.version());
    ASSERT_TRUE(fresh->saveNow());
    EXPECT_FALSE(fs::exists(files.version()));
}

TEST_F(PortableSettingsSave, SaveNowFlushesAPendingEditAndWaitsForTheDisk) {
    document->moveCompositions({0}, 3);
    ASSERT_TRUE(document->saveNow());
    // Read without a flush, because saveNow must have finished the write by the time it returns.
    EXPECT_EQ(SettingsFolder::opened(test::readText(files.settings())), document->encode().dump());
    settle();
    EXPECT_EQ(encodes, 0); // the pending debounced save was cancelled
}

// Saved right after an edit (a name typed, then Ctrl+S): the edit is in the
// file, and its delivery at the end of its quiet interval does not mark the
// saved show changed.
TEST_F(PortableSettingsSave, AnEditSavedWithinItsQuietIntervalLeavesTheShowSaved) {
    DeviceSettings settings{RunningBuild{Version{1, 0, 0}, 1}};
    document->setDeviceSettings(&settings);
    NetworkModel network;
    document->setNetworkModel(&network);
    const auto connection = document->addConnection(ConnectionKind::customOSC);
    ASSERT_TRUE(connection);
    const auto widget = document->compositions().at(0)->widgets().at(2);
    // Lets the save caused by adding the connection run out, so that the renames below are what
    // the checks see.
    settle();
    struct Edit {
        const char* name;
        std::function<void()> make;
    };
    const Edit edits[] = {
        {"connection renamed", [&] { connection->info().setName(QStringLiteral("Desk")); }},
        {"widget renamed", [&] { widget->common().setName(QStringLiteral("Clock")); }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.make();
        // The export comes before the edit's quiet interval has passed, so it has to pick up the
        // new name itself and then clear the flag.
        ASSERT_TRUE(document->exportSettingsFile(folder() / "Show.kestrin", true));
        EXPECT_FALSE(settings.needsSave());
        test::spinFor(ConnectionBase::interactionInterval + 300ms);
        EXPECT_FALSE(settings.needsSave()) << "the saved edit, delivered late, marked the show changed";
    }
    EXPECT_EQ(PortableSettings::decode(document->encode())->connections().back().connection->info().name(),
              QStringLiteral("Desk"));
    // The device settings are a local that dies before the fixture's document, so the document
    // must let go of them first.
    document->setDeviceSettings(nullptr);
}

TEST_F(PortableSettingsSave, MarkSavedSetsTheShowsNeedsSaveFlag) {
    DeviceSettings settings{RunningBuild{Version{1, 0, 0}, 1}};
    document->setDeviceSettings(&settings);
    // The cases run in order on one flag: false marks the show changed, true marks it saved, and
    // nullopt keeps what the case before it left, first true and then false.
    const std::vector<std::pair<std::optional<bool>, bool>> cases{
        {false, true}, {std::nullopt, true}, {true, false}, {std::nullopt, false}};
    for (const auto& [markSaved, needsSave] : cases) {
        document->scheduleSave(false, markSaved);
        EXPECT_EQ(settings.needsSave(), needsSave);
    }
    document->setLoadingShow(true);
    // The same argument that set the flag in the first case has no effect during loading.
    document->scheduleSave(false, std::optional<bool>(false));
    EXPECT_FALSE(settings.needsSave());
    document->setLoadingShow(false);
    document->setDeviceSettings(nullptr);
}

} // namespace
} // namespace kestrin

#include "support/ChildProcess.h"

namespace kestrin {
namespace {

// An independent implementation of the container opens the saved show, and
// a show it sealed opens here.
TEST_F(PortableSettingsSave, SavedShowOpensWithTheDocumentedConstructionAndBack) {
    ASSERT_TRUE(document->saveNow());
    // The script reads the saved file, prints the document's id and seals the show again under the
    // new device name. Hence the upper-case id and newline expected below, and the changed name on
    // rereading.
    const auto result = test::runProgram(
        {"python3", KESTRIN_RESEAL_SCRIPT, KESTRIN_SEALMERE_KEY_FILE, files.settings().string(), "Resealed by Python"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, document->id().toString(QUuid::WithoutBraces).toUpper().toStdString() + "\n");
    const auto reread = PortableSettings::readSettingsFile(files.settings(), std::nullopt);
    EXPECT_EQ(reread->id(), document->id());
    EXPECT_EQ(reread->deviceInfo().name, QStringLiteral("Resealed by Python"));
}

} // namespace
} // namespace kestrin

namespace kestrin {
namespace {

// The show document on a volume that fills while it runs.
class PortableSettingsFullDisk : public test::TempFolder {
protected:
    // Loads no document yet: the test first has to mount its small volume over the folder the
    // document will write to.
    void SetUp() override {
        TempFolder::SetUp();
        files.root = folder();
        EventStore::install(&events);
    }
    // The document goes first so that it schedules nothing more, then the flush finishes queued
    // writes while the event store is still installed. The store is uninstalled before this
    // fixture destroys it.
    void TearDown() override {
        document.reset();
        SettingsFolder::flush();
        EventStore::install(nullptr);
        TempFolder::TearDown();
    }
    // Searches the whole log, which can hold lines from before the test, so callers compare
    // against a count taken earlier.
    static std::size_t countOf(const std::string& text) {
        std::size_t n = 0;
        for (const auto& line : test::appLines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    SettingsFolder files;
    EventStore events;
    std::unique_ptr<PortableSettings> document;
};

TEST_F(PortableSettingsFullDisk, KeepsTheSealedFileLogsEachFailurePostsNothingAndTheNextSaveWrites) {
    test::SmallDisk disk(64 * 1024, files.portable());
    ASSERT_TRUE(disk.mounted()) << disk.error();
    document = PortableSettings::loadShared(files.root);
    ASSERT_TRUE(document->saveNow());
    const std::string before = test::readText(files.settings());
    ASSERT_FALSE(before.empty());
    const std::string failed = "Writing the portable settings persistent failed because ";
    const std::size_t failedBefore = countOf(failed);

    disk.fill();
    // A debounced save and two immediate ones: each failure is logged.
    document->moveCompositions({0}, document->compositions().size());
    test::spinFor(PortableSettings::persistInterval + 300ms);
    SettingsFolder::flush();
    // Polled, not read once, because the result of a background write may reach the document a
    // little after the flush.
    EXPECT_TRUE(test::spinUntil([&] { return document->unsavedOnDisk(); }, 1000ms));
    EXPECT_FALSE(document->saveNow());
    document->moveCompositions({0}, document->compositions().size());
    EXPECT_FALSE(document->saveNow());
    EXPECT_TRUE(document->unsavedOnDisk());

    EXPECT_EQ(test::readText(files.settings()), before);
    // A failed write must leave no partial or temporary file beside the real one.
    EXPECT_EQ(files.namesStartingWith(files.portable(), "PortableSettings.dat"),
              std::vector<std::string>{"PortableSettings.dat"});
    // One line for the debounced save and one for each of the two saveNow calls.
    EXPECT_EQ(countOf(failed), failedBefore + 3);
    // No failure of saving reaches the event list.
    test::spinFor(200ms);
    EXPECT_TRUE(events.events().empty());

    disk.removeFiller();
    EXPECT_TRUE(document->saveNow());
    EXPECT_FALSE(document->unsavedOnDisk());
    EXPECT_EQ(SettingsFolder::opened(test::readText(files.settings())), document->encode().dump());
    disk.fill();
    document->moveCompositions({0}, document->compositions().size());
    EXPECT_FALSE(document->saveNow());
    // A success in between does not silence later failures: the second full disk adds a fourth
    // line.
    EXPECT_EQ(countOf(failed), failedBefore + 4);
}

} // namespace
} // namespace kestrin
