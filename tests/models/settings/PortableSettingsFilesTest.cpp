#include "models/settings/PortableSettings.h"

#include "SettingsFolder.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/SmallDisk.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/layout/composition/Composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::SettingsFolder;

TEST(PortableSettingsFiles, DocumentFileTargetHasTheLowerCaseExtension) {
    const std::vector<std::pair<fs::path, fs::path>> cases{
        {"/shows/Show", "/shows/Show.kestrin"},
        {"/shows/Show.KESTRIN", "/shows/Show.kestrin"},
        {"/shows/Show.kestrin", "/shows/Show.kestrin"},
        {"/shows/Show.zip", "/shows/Show.zip.kestrin"},
        {"/shows/Show.v2", "/shows/Show.v2.kestrin"},
    };
    for (const auto& [destination, target] : cases)
        EXPECT_EQ(PortableSettings::documentFileTarget(destination), target) << destination;
}

// Two computers' support folders and the shows in them.
class PortableSettingsFilesTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        first.root = folder() / "first";
        second.root = folder() / "second";
        EventStore::install(&events);
        show = PortableSettings::loadShared(first.root);
        other = PortableSettings::loadShared(second.root);
        SettingsFolder::flush();
        show->setDeviceSettings(&firstSettings);
        other->setDeviceSettings(&secondSettings);
        std::ofstream(first.images() / "logo.png") << "first logo";
        std::ofstream(second.images() / "old.png") << "second computer's image";
    }
    void TearDown() override {
        show->setDeviceSettings(nullptr);
        other->setDeviceSettings(nullptr);
        // Events this test posted land in its own store, not in the next test's.
        bool drained = false;
        postToMain([&drained] { drained = true; });
        test::spinUntil([&drained] { return drained; });
        EventStore::install(nullptr);
    }
    static std::vector<QUuid> compositionIds(const PortableSettings& document) {
        std::vector<QUuid> ids;
        for (const auto& c : document.compositions()) ids.push_back(c->id());
        return ids;
    }

    SettingsFolder first;
    SettingsFolder second;
    EventStore events;
    DeviceSettings firstSettings{RunningBuild{Version{1, 0, 0}, 1}};
    DeviceSettings secondSettings{RunningBuild{Version{1, 0, 0}, 1}};
    std::unique_ptr<PortableSettings> show;
    std::unique_ptr<PortableSettings> other;
};

// The File menu's open: unpacked on a queue while the main thread goes on.
struct QueuedImport {
    std::vector<double> progress;
    std::optional<bool> imported;
};
QueuedImport importQueued(PortableSettings& document, const fs::path& file) {
    QueuedImport result;
    document.importSettingsFileQueued(
        file, [&result](double fraction) { result.progress.push_back(fraction); },
        [&result](bool imported) { result.imported = imported; });
    test::spinUntil([&] { return result.imported.has_value(); }, std::chrono::seconds(60));
    return result;
}

TEST_F(PortableSettingsFilesTest, SavedShowOpensOnAnotherComputer) {
    // An edit still waiting in the debounce belongs in the file.
    show->moveCompositions({0}, 3);
    firstSettings.setNeedsSave(true);
    const auto written = show->exportSettingsFile(folder() / "Show", true);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder() / "Show.kestrin");
    EXPECT_FALSE(firstSettings.needsSave());
    EXPECT_EQ(firstSettings.portableSettingsName(), QStringLiteral("Show.kestrin"));
    EXPECT_TRUE(test::lastLineEndingWith(test::appLines(), "[Save] Show.kestrin"));

    const auto listing = test::runProgram({"unzip", "-Z1", written->string()});
    EXPECT_EQ(listing.output, "Images/\nImages/logo.png\nPortableSettings.dat\nPortableSettingsVersion.json\n");

    secondSettings.setNeedsSave(true);
    const QUuid ownId = other->id();
    ASSERT_TRUE(other->importSettingsFile(*written));
    EXPECT_EQ(other->id(), ownId);
    EXPECT_EQ(compositionIds(*other), compositionIds(*show));
    // The whole show arrives: the stored forms agree but for the document's own id.
    auto imported = other->encode();
    auto exported = show->encode();
    imported.erase("id");
    exported.erase("id");
    EXPECT_EQ(imported, exported);
    EXPECT_EQ(other->activeCompositionId(), PortableSettings::placeholderCompositionId());
    EXPECT_EQ(test::readText(second.images() / "logo.png"), "first logo");
    EXPECT_FALSE(fs::exists(second.images() / "old.png"));
    EXPECT_FALSE(secondSettings.needsSave());
    EXPECT_EQ(secondSettings.portableSettingsName(), QStringLiteral("Show.kestrin"));
    // The imported show is the second computer's stored show at once.
    SettingsFolder::flush();
    EXPECT_EQ(compositionIds(*PortableSettings::readSettingsFile(second.settings(), std::nullopt)), compositionIds(*show));
}

TEST_F(PortableSettingsFilesTest, RefusedFilesLeaveTheShowAndItsImagesAsTheyWere) {
    const fs::path valid = *show->exportSettingsFile(folder() / "Valid", false);
    struct Case {
        const char* name;
        std::string python;
        std::string logged;
    };
    // Each case rewrites a copy of the valid file.
    const std::vector<Case> cases{
        {"not a zip", "open(out, 'w').write('plain text')", "Not a zip archive"},
        {"newer version in another format",
         "copy(lambda n, d: d if n != 'PortableSettingsVersion.json' else "
         "b'{\"format\":\"00000000-1111-4222-8333-444444444444\",\"version\":\"999.0.0\"}')",
         "because incompatible file version"},
        {"settings that do not decode",
         "copy(lambda n, d: d if n != 'PortableSettings.dat' else b'{\"id\": 1}')", "failed opening"},
        {"zip-slip", "copy(lambda n, d: d, extra=('../../escaped.txt', b'x'))", "leaves the folder"},
    };
    const std::string helpers =
        "import sys, zipfile\nsrc, out = sys.argv[1], sys.argv[2]\n"
        "def copy(change, extra=None):\n"
        "    with zipfile.ZipFile(src) as a, zipfile.ZipFile(out, 'w') as b:\n"
        "        for i in a.infolist():\n"
        "            b.writestr(i, change(i.filename, a.read(i.filename)))\n"
        "        if extra: b.writestr(extra[0], extra[1])\n";
    const auto before = other->encode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path hostile = folder() / "Hostile.kestrin";
        ASSERT_EQ(test::runProgram({"python3", "-c", helpers + c.python, valid.string(), hostile.string()}).exitCode, 0);
        secondSettings.setNeedsSave(true);
        EXPECT_FALSE(other->importSettingsFile(hostile));
        EXPECT_EQ(other->encode(), before);
        EXPECT_EQ(importQueued(*other, hostile).imported, std::optional<bool>(false));
        EXPECT_EQ(other->encode(), before);
        EXPECT_EQ(test::readText(second.images() / "old.png"), "second computer's image");
        EXPECT_FALSE(fs::exists(second.images() / "logo.png"));
        EXPECT_TRUE(secondSettings.needsSave());
        EXPECT_FALSE(fs::exists(folder() / "escaped.txt"));
        // The newest refusal line: another test's settings may still log after it.
        const auto lines = test::appLines();
        const auto found = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
            return l.find("[Open] failed opening Hostile.kestrin because") != std::string::npos;
        });
        ASSERT_NE(found, lines.rend());
        const std::optional<std::string> line = *found;
        EXPECT_NE(line->find(c.logged), std::string::npos) << *line;
    }
    // A refused file is only logged: the operator is shown no event for it.
    bool drained = false;
    postToMain([&drained] { drained = true; });
    ASSERT_TRUE(test::spinUntil([&] { return drained; }));
    for (const auto& e : events.events())
        EXPECT_FALSE(e.message.resolved().contains(QStringLiteral("Hostile"))) << e.message.resolved().toStdString();
}

// Without the application's own version no document can be judged: the
// file is refused, the show stays, and no line is written for it.
TEST_F(PortableSettingsFilesTest, AFileIsRefusedWithoutALineWhenTheOwnVersionIsUnknown) {
    const fs::path file = *show->exportSettingsFile(folder() / "Unjudged", false);
    const auto before = other->encode();
    other->setRunningVersion(std::nullopt);
    EXPECT_FALSE(other->importSettingsFile(file));
    EXPECT_EQ(importQueued(*other, file).imported, std::optional<bool>(false));
    EXPECT_EQ(other->encode(), before);
    for (const auto& line : test::appLines()) EXPECT_EQ(line.find("Unjudged.kestrin"), std::string::npos) << line;
    other->setRunningVersion(Versioning::current());
    EXPECT_TRUE(other->importSettingsFile(file));
}

// A large show is unpacked on a queue: the main thread keeps running, the
// fraction unpacked rises to the whole, and a second open meanwhile is
// refused rather than mixed into the first.
TEST_F(PortableSettingsFilesTest, QueuedOpenKeepsTheMainThreadRunningAndReportsProgress) {
    {
        std::ofstream big(first.images() / "backdrop.png", std::ios::binary);
        std::mt19937_64 random(3);
        std::vector<std::uint64_t> block(1 << 16);
        for (int i = 0; i < 48; ++i) {
            for (auto& word : block) word = random();
            big.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * sizeof(block[0])));
        }
    }
    const fs::path file = *show->exportSettingsFile(folder() / "Large", false);

    QueuedImport result;
    bool mainThreadRan = false;
    other->importSettingsFileQueued(
        file, [&result](double fraction) { result.progress.push_back(fraction); },
        [&result](bool imported) { result.imported = imported; });
    EXPECT_TRUE(other->importing());
    EXPECT_FALSE(result.imported) << "the open waited for the unpacking";
    postToMain([&] { mainThreadRan = true; });

    std::optional<bool> again;
    other->importSettingsFileQueued(file, {}, [&again](bool imported) { again = imported; });
    EXPECT_EQ(again, std::optional<bool>(false));

    ASSERT_TRUE(test::spinUntil([&] { return result.imported.has_value(); }, std::chrono::seconds(60)));
    EXPECT_TRUE(*result.imported);
    EXPECT_TRUE(mainThreadRan);
    EXPECT_FALSE(other->importing());
    ASSERT_FALSE(result.progress.empty());
    EXPECT_TRUE(std::is_sorted(result.progress.begin(), result.progress.end()));
    EXPECT_DOUBLE_EQ(result.progress.back(), 1.0);
    EXPECT_EQ(compositionIds(*other), compositionIds(*show));
    EXPECT_EQ(fs::file_size(second.images() / "backdrop.png"), 48u * (1u << 16) * 8u);
}

TEST_F(PortableSettingsFilesTest, FailedExportIsReportedAndTheShowStillNeedsSaving) {
    firstSettings.setNeedsSave(true);
    EXPECT_FALSE(show->exportSettingsFile(folder() / "no" / "such" / "Show", true));
    EXPECT_TRUE(firstSettings.needsSave());
    EXPECT_TRUE(firstSettings.portableSettingsName().isEmpty());
    test::spinFor(std::chrono::milliseconds(50));
    ASSERT_EQ(events.events().size(), 1u);
    EXPECT_EQ(events.events().front().message.key, "EVENT_MESSAGE_SETTINGS_FILE_EXPORT_FAILED");
}

// Save onto the show file already there, on a volume that cannot take the
// new one: the file saved before is still there, whole.
TEST_F(PortableSettingsFilesTest, AFailedSaveKeepsThePreviousFileWhole) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only volume" : "full volume");
        test::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.mounted()) << disk.error();
        const fs::path file = disk.folder() / "Show.kestrin";
        ASSERT_TRUE(show->exportSettingsFile(file, true));
        const std::string before = test::readText(file);
        ASSERT_FALSE(before.empty());

        // An edit, and an image that makes the new file larger than the old one.
        show->moveCompositions({0}, 3);
        std::mt19937 noise(7);
        std::string image(64 * 1024, '\0');
        for (auto& byte : image) byte = char(noise());
        std::ofstream(first.images() / "backdrop.png", std::ios::binary) << image;
        firstSettings.setNeedsSave(true);
        if (readOnly) ASSERT_TRUE(disk.makeReadOnly());
        else disk.fill();
        EXPECT_FALSE(show->exportSettingsFile(file, true));

        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(test::readText(file) == before);
        EXPECT_EQ(test::runProgram({"unzip", "-tq", file.string()}).exitCode, 0);
        EXPECT_EQ(test::runProgram({"ls", "-A", disk.folder().string()}).output,
                  readOnly ? "Show.kestrin\n" : "Show.kestrin\nfiller\n");
        EXPECT_TRUE(firstSettings.needsSave());
        fs::remove(first.images() / "backdrop.png");
    }
}

TEST_F(PortableSettingsFilesTest, NewShowClearsImagesAndTheRememberedFile) {
    ASSERT_TRUE(show->exportSettingsFile(folder() / "Show", true));
    const auto before = compositionIds(*show);
    Recording named = show->recording();
    named.showName = QStringLiteral("Tosca");
    show->setRecording(named);
    ASSERT_TRUE(show->newSettingsFile());
    // The new show has the default name, which the show widgets and file names use.
    EXPECT_EQ(show->recording().showName, QStringLiteral("Untitled Show"));
    EXPECT_EQ(show->showInfo().name, QStringLiteral("Untitled Show"));
    EXPECT_NE(compositionIds(*show), before);
    EXPECT_EQ(show->compositions().size(), 3u);
    EXPECT_TRUE(fs::is_empty(first.images()));
    EXPECT_TRUE(firstSettings.portableSettingsName().isEmpty());
    EXPECT_FALSE(firstSettings.portableSettingsDirectory());
    EXPECT_FALSE(firstSettings.needsSave());
}

} // namespace
} // namespace kestrin
