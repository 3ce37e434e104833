/*
 * Tests DeviceSettings both as a stored file and as a live model. Each test works under a support
 * root of its own: loadAndSettle loads the settings there and waits for the save that follows,
 * after which tests compare the stored JSON, the log and the number of completed writes. Tests of
 * the format call decode and encode directly. A second fixture adds a coordinator and a recording
 * model that notes its calls, to show which capture actions a setter causes and whether they come
 * at once or later from the event loop.
 */
#include "models/device/DeviceSettings.h"

#include "app/AppCoordinator.h"
#include "models/device/UpdaterSettings.h"
#include "models/capture/AudioCaptureDeviceConfiguration.h"
#include "foundation/Log.h"
#include "foundation/LogDestination.h"
#include "support/RecordingModelDouble.h"
#include "foundation/SupportRoot.h"
#include "models/capture/VideoCaptureDeviceConfiguration.h"
#include "support/Fixtures.h"
#include "support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <fstream>
#include <limits>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = stored::Json;
using Calls = std::vector<std::string>;

// The running build for loads in these tests and for validFile, so a file made there doesn't look
// like one from an older build.
const RunningBuild build120{Version{2, 1, 0}, 120};

using test::readText;

// Creates the folder first, since tests may remove the whole root, and writes in binary mode so
// that broken bytes reach the file unchanged.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the keys in the order the JSON type iterates them, so a comparison also checks their
// order.
std::vector<std::string> keysOf(const Json& json) {
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// The application log lines written while it exists.
class LogCapture {
public:
    // Notes how long the log already is; text() later cuts that much off, which leaves the lines
    // written since.
    LogCapture() : start_(current().size()) {}
    std::string text() {
        const auto all = current();
        return all.size() > start_ ? all.substr(start_) : std::string();
    }

private:
    static std::string current() {
        // Lines may still wait in the logger, so they are flushed before the file is read.
        EXPECT_TRUE(Log::flush());
        return readText(Log::logger().openFileHandlePath());
    }
    std::size_t start_;
};

// Counts completed writes of the settings file (the stored-file writer renames into place).
class WriteCounter {
public:
    // Watches the folder and not the file, because a rename puts a new file in place and a watch
    // on the old one would miss it. The folder must exist by then, so create the counter after a
    // first load.
    WriteCounter() {
        // Non-blocking, so that the read loop in count() ends when no event is waiting instead of
        // hanging the test.
        fd_ = inotify_init1(IN_NONBLOCK);
        // Takes in both a rename into place and a direct write that was closed. Temporary files in
        // the same folder are sorted out by name in count().
        inotify_add_watch(fd_, DeviceSettings::settingsFileURL().parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~WriteCounter() { ::close(fd_); }
    // Drains the waiting events and returns the total since construction, not since the last call.
    int count() {
        // The bytes are read as inotify_event structures, so the buffer needs their alignment.
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                if (event->len && std::string(event->name) == "DeviceSettings.dat") {
                    ++count_;
                }
                // Events vary in size: a fixed head is followed by len bytes that hold the name
                // and its padding.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    int count_ = 0;
};

class DeviceSettingsTest : public test::SupportRootTest {
protected:
    fs::path file() const { return DeviceSettings::settingsFileURL(); }
    Json stored() const { return Json::parse(readText(file())); }
    // Loads and waits for the save that follows loading.
    std::unique_ptr<DeviceSettings> loadAndSettle(const RunningBuild& running = build120) {
        // Without a file the smallest time stands in; the wait below checks for the file as well
        // as for a changed time.
        const auto before = fs::exists(file()) ? fs::last_write_time(file()) : fs::file_time_type::min();
        auto settings = DeviceSettings::load(running);
        // The save is debounced; a loaded machine runs it later than the interval.
        EXPECT_TRUE(test::spinUntil([&] { return fs::exists(file()) && fs::last_write_time(file()) != before; }, 5000ms));
        test::spinFor(20ms);
        return settings;
    }
    // A complete file of default values, which tests then damage or edit one key at a time.
    Json validFile() const { return DeviceSettings(build120).encode(); }
};

TEST_F(DeviceSettingsTest, FirstStartWritesDefaultsInKeyOrderAndKeepsTheCID) {
    EXPECT_EQ(file(), root() / "Device" / "DeviceSettings.dat");
    EXPECT_EQ(DeviceSettings::navigationFileURL(), root() / "Device" / "DeviceNavigation.dat");
    EXPECT_FALSE(fs::exists(root() / "Device")); // building the paths creates nothing

    // Begins before the load, as the line looked for is written while loading.
    LogCapture log;
    auto settings = loadAndSettle();
    EXPECT_NE(log.text().find("Created new persistent device settings because "), std::string::npos);

    const auto json = stored();
    // Compares the whole key list with its order. A new stored key must be added here at the place
    // where encode writes it.
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{
                  "needsSave", "onboarding", "previousVersion", "previousBuild", "portableSettingsName",
                  "recentDirectories", "recordingArchive", "snapshotArchive", "cueSnapshotArchive",
                  "recordingArchiveStore", "snapshotArchiveStore", "cueSnapshotArchiveStore", "delayNetwork",
                  "enableFlash", "videoCaptureDevice", "videoCaptureDeviceZoom", "videoCaptureDeviceMirrorH",
                  "videoCaptureDeviceMirrorV", "videoCaptureDeviceExposureTargetBias", "videoCaptureDeviceExposureMode",
                  "videoCaptureDeviceExposureLocked", "videoCaptureDeviceShutterDuration",
                  "videoCaptureDeviceShutterPinned", "videoCaptureDeviceShutterPresentation", "videoCaptureDeviceISO",
                  "videoCaptureDeviceISOPinned", "videoCaptureDeviceFocusMode", "videoCaptureDeviceFocusLocked",
                  "videoCaptureDeviceLensPosition", "videoCaptureDeviceWhiteBalanceMode",
                  "videoCaptureDeviceWhiteBalanceLocked", "videoCaptureDeviceWhiteBalanceTemperature",
                  "videoCaptureDeviceWhiteBalanceTint", "audioCaptureDevice", "audioCaptureDeviceChannelsByDevice",
                  "audioCaptureDeviceChannelRecency", "audioCaptureDeviceChannels", "audioOffsetIsCalculated",
                  "audioOffset", "sACNCID", "updater"}));
    EXPECT_EQ(json["onboarding"], 1);
    EXPECT_EQ(json["previousBuild"], 120);
    EXPECT_EQ(json["previousVersion"], "2.1.0");
    EXPECT_EQ(json["videoCaptureDevice"].dump(), R"({"framework":1,"uniqueId":""})");
    EXPECT_EQ(json["updater"].dump(), R"({"method":1,"interval":2,"channel":1})");
    EXPECT_EQ(json["audioOffsetIsCalculated"], true);
    const auto cid = QString::fromStdString(json["sACNCID"].get<std::string>());
    // The identifier is stored in upper case and without braces, unlike the usual text form of a
    // QUuid.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(cid).hasMatch())
        << cid.toStdString();
    EXPECT_EQ(readText(file()).find('\n'), std::string::npos); // compact

    // The first object goes before the second load, so that two live settings don't save to the
    // same file.
    settings.reset();
    auto again = loadAndSettle();
    // The identifier must come from the file on the second start; a new one at each start would
    // make the device look like another source.
    EXPECT_EQ(again->estaCID(), QUuid::fromString(cid));
    EXPECT_EQ(stored()["sACNCID"], cid.toStdString());
}

TEST_F(DeviceSettingsTest, UnreadableFileIsMovedAsideBeforeDefaultsAreWritten) {
    // Each copy of a valid file gets a single defect: a missing key, an unknown mode, a bad
    // version, a fraction for an integer or a folder on another host. One bad value is enough to
    // refuse the whole file.
    auto missingKey = validFile();
    missingKey.erase("enableFlash");
    auto newerMode = validFile();
    newerMode["videoCaptureDeviceFocusMode"] = "manualPreset";
    auto badVersion = validFile();
    badVersion["previousVersion"] = "2.1.x";
    auto fractional = validFile();
    fractional["onboarding"] = 1.5;
    auto remoteFolder = validFile();
    remoteFolder["recentDirectories"] = Json::array({"file://nas/rec/"});
    // An update choice this build cannot read fails the whole file like any other value.
    auto newerUpdater = validFile();
    newerUpdater["updater"]["method"] = 7;
    auto updaterNotObject = validFile();
    updaterNotObject["updater"] = "weekly";
    // Sizes the deeply nested text and the oversized one. The text with the NUL byte is built with
    // an explicit length of 14, because a string made from the literal alone would end at that
    // byte.
    const std::size_t MB = 1024 * 1024;
    // Hostile files are refused before they can grow memory: too deep, NUL bytes, too large.
    const std::string cases[] = {"{\"needsSave\":fal", missingKey.dump(), newerMode.dump(), badVersion.dump(),
                                 fractional.dump(), remoteFolder.dump(), newerUpdater.dump(),
                                 updaterNotObject.dump(), std::string(10 * MB, '['),
                                 std::string("{\"needsSave\":\0}", 14), std::string(17 * MB, ' ')};
    for (const auto& content : cases) {
        SCOPED_TRACE(content.substr(0, 60));
        // Clears the files moved aside by the case before, so that exactly one is found below.
        fs::remove_all(root());
        writeText(file(), content);
        // Created before the load, so that it is there to receive the event about the unreadable
        // file.
        AppCoordinator coordinator;
        auto settings = loadAndSettle();

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file().parent_path())) {
            // rfind with position 0 matches at the start of the name alone, which makes this a
            // prefix test.
            if (entry.path().filename().string().rfind("DeviceSettings.dat.unreadable-", 0) == 0) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        // The name ends in a time stamp of eight digits, T, six digits and Z, so it has no colons.
        EXPECT_TRUE(QRegularExpression("^DeviceSettings\\.dat\\.unreadable-\\d{8}T\\d{6}Z$")
                        .match(QString::fromStdString(aside[0].filename().string()))
                        .hasMatch());
        // The old content must survive byte for byte, since this copy is the user's last chance to
        // recover it.
        EXPECT_EQ(readText(aside[0]), content);
        EXPECT_EQ(stored()["onboarding"], 1); // defaults now in place

        // The event reaches the store through the event loop, so the test has to let the loop run
        // before it looks.
        ASSERT_TRUE(test::spinUntil([&] { return !coordinator.eventStore()->events().empty(); }, 1000ms));
        const auto& event = coordinator.eventStore()->events().front();
        EXPECT_EQ(event.severity, AppEventSeverity::error);
        EXPECT_EQ(event.message.key, "EVENT_MESSAGE_SYSTEM_DEVICE_SETTINGS_UNREADABLE");
    }
}

TEST_F(DeviceSettingsTest, TheReasonOfAnUnreadableFileIsEscapedAndCappedInTheLog) {
    // A parse error may quote its input. The first byte isn't valid UTF-8 and the rest is 100 KiB
    // long, so a message logged unchecked would be both broken and huge.
    writeText(file(), "\xff" + std::string(100 * 1024, 'x'));
    LogCapture log;
    auto settings = loadAndSettle();
    const std::string text = log.text();
    const auto start = text.find("Moved the unreadable device settings to ");
    ASSERT_NE(start, std::string::npos) << text;
    // Cuts out the one line with the reason, up to its line feed, so the size limit below isn't
    // charged for other lines.
    const std::string line = text.substr(start, text.find('\n', start) - start);
    EXPECT_EQ(line.find('\xff'), std::string::npos);
    EXPECT_LT(line.size(), 2000u);
}

TEST_F(DeviceSettingsTest, AFileThatCannotBeMovedAsideIsLeftAsItIsAndNeverOverwritten) {
    // Mounts a disk of its own over the settings folder, which lets the test make that folder
    // read-only without touching the rest of the root.
    test::SmallDisk disk(64 * 1024, root() / "Device");
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string content = "{\"needsSave\":fal";
    // Must be written before the disk turns read-only.
    writeText(file(), content);
    ASSERT_TRUE(disk.makeReadOnly());
    LogCapture log;
    // Calls load directly: loadAndSettle would wait for a save that must not happen here.
    auto settings = DeviceSettings::load(build120);
    // The toggle is a real change, so the flush has something to write and would replace the old
    // file if saving weren't blocked.
    settings->setDelayNetwork(!settings->delayNetwork());
    settings->flush();
    test::spinFor(100ms);
    EXPECT_EQ(readText(file()), content);
    const std::string text = log.text();
    EXPECT_NE(text.find("Could not move the unreadable device settings aside, so they are left in place"),
              std::string::npos)
        << text;
    // The log must not claim that defaults took the file's place, since nothing was written.
    EXPECT_EQ(text.find("replaced"), std::string::npos) << text;
    EXPECT_EQ(text.find("Created new persistent device settings"), std::string::npos) << text;
}

TEST_F(DeviceSettingsTest, AFullDiskKeepsTheStoredFileLogsEachSavePostsNothingAndTheNextSaveWritesIt) {
    test::SmallDisk disk(64 * 1024, root() / "Device");
    ASSERT_TRUE(disk.mounted()) << disk.error();
    // Present during the failures, so that the check for an empty event list means something.
    AppCoordinator coordinator;
    auto settings = loadAndSettle();
    // The state of the last good save, which a failed write has to leave as it is.
    const std::string before = readText(file());
    const bool delay = settings->delayNetwork();

    disk.fill();
    LogCapture log;
    settings->setDelayNetwork(!delay);
    // Two flushes make two attempts: a failure doesn't mark the change as saved, so the second
    // tries again.
    settings->flush();
    settings->flush();
    EXPECT_EQ(readText(file()), before);
    const std::string text = log.text();
    const std::string failed = "Writing the device settings persistent failed because ";
    const auto first = text.find(failed);
    ASSERT_NE(first, std::string::npos) << text;
    const auto second = text.find(failed, first + 1);
    ASSERT_NE(second, std::string::npos) << text; // each failed save is logged
    // Looks for a third line, which would mean that an attempt was logged twice or that a further
    // save ran.
    EXPECT_EQ(text.find(failed, second + 1), std::string::npos) << text;
    // The log is all: nothing reaches the event list.
    test::spinFor(200ms);
    EXPECT_TRUE(coordinator.eventStore()->events().empty());

    disk.removeFiller();
    // No setter is called again. The change made while the disk was full is still held in memory
    // and goes out with this flush.
    settings->flush();
    EXPECT_EQ(stored()["delayNetwork"], !delay);
}

TEST_F(DeviceSettingsTest, LegacyArchiveKeysMigrateAndBothFormsAreSaved) {
    auto json = validFile();
    // Leaves just the older keys, as in a file written before the Store keys existed.
    for (const char* key : {"recordingArchiveStore", "snapshotArchiveStore", "cueSnapshotArchiveStore"}) {
        json.erase(key);
    }
    json["recordingArchive"] = {{"local", {{"directory", "file:///srv/rec/"}}}};
    json["snapshotArchive"] = {{"local", {{"directory", "file:///srv/snap/"}}}};
    // With neither of its keys present, this archive falls back to the default instead of failing
    // the file.
    json.erase("cueSnapshotArchive");
    writeText(file(), json.dump());
    auto settings = loadAndSettle();
    EXPECT_EQ(settings->recordingArchive(), FileArchive::local(QUrl("file:///srv/rec/")));
    EXPECT_EQ(settings->snapshotArchive(), FileArchive::local(QUrl("file:///srv/snap/")));
    EXPECT_EQ(settings->cueSnapshotArchive(), FileArchive::defaultArchive());
    auto saved = stored();
    // After the migration the same value stands under both keys.
    EXPECT_EQ(saved["recordingArchive"], saved["recordingArchiveStore"]);
    EXPECT_EQ(saved["snapshotArchiveStore"].dump(), R"({"local":{"directory":"file:///srv/snap/"}})");

    // A new folder goes only into the live form.
    settings->setRecordingArchive(FileArchive::local(QUrl("file:///media/new/")));
    // Writes the new folder at once. It goes under recordingArchiveStore, while recordingArchive
    // keeps the folder it was read with.
    settings->flush();
    saved = stored();
    EXPECT_EQ(saved["recordingArchive"].dump(), R"({"local":{"directory":"file:///srv/rec/"}})");
    EXPECT_EQ(saved["recordingArchiveStore"].dump(), R"({"local":{"directory":"file:///media/new/"}})");

    // Unlike cueSnapshotArchive, this older key is required: its absence is refused even though
    // snapshotArchiveStore is still there.
    auto noSnapshot = validFile();
    noSnapshot.erase("snapshotArchive");
    EXPECT_THROW(DeviceSettings::decode(noSnapshot), StoredValueError);
}

TEST_F(DeviceSettingsTest, NewBuildRule) {
    struct Case { std::optional<int> storedBuild; std::optional<int> running; int onboarding; int expectedOnboarding; int expectedBuild; };
    // A running build newer than the stored one, or no stored build, sets onboarding to 2, even
    // from 3. An older running build leaves onboarding alone but is still recorded: 130 becomes
    // 120. Without a running build number the stored 100 stays.
    const Case cases[] = {
        {100, 120, 1, 2, 120},
        {120, 120, 1, 1, 120},
        {130, 120, 1, 1, 120},
        {std::nullopt, 120, 1, 2, 120},
        {100, std::nullopt, 1, 1, 100},
        {100, 120, 3, 2, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedBuild);
        auto json = validFile();
        json["onboarding"] = c.onboarding;
        if (c.storedBuild) {
            json["previousBuild"] = *c.storedBuild;
        } else {
            json.erase("previousBuild");
        }
        const auto settings = DeviceSettings::decode(json, {}, RunningBuild{Version{2, 1, 0}, c.running});
        EXPECT_EQ(settings->onboarding().rawValue, c.expectedOnboarding);
        EXPECT_EQ(settings->previousBuild(), c.expectedBuild);
    }
}

TEST_F(DeviceSettingsTest, StoredFormRoundTripsAndReadsOptionalKeys) {
    auto json = validFile();
    // The flag wins over the number: while the offset is marked as calculated, the stored 0.25 is
    // ignored and reads as 0.
    json["audioOffsetIsCalculated"] = true;
    json["audioOffset"] = 0.25;
    // A key this build doesn't know is passed over and doesn't make the file unreadable.
    json["someKeyFromTheFuture"] = 1;
    json.erase("delayNetwork");
    json.erase("updater");
    // Without a stored identifier decode supplies one, so the value is never null after reading.
    json.erase("sACNCID");
    auto settings = DeviceSettings::decode(json);
    EXPECT_EQ(settings->audioOffset(), 0);
    EXPECT_FALSE(settings->estaCID().isNull());
    EXPECT_EQ(settings->updater().method(), UpdaterSettings::Method::check);

    settings->setPortableSettingsDirectory(QUrl::fromLocalFile("/home/op/Shows/"));
    // Setting an offset by hand also turns the calculated flag off; otherwise the value would read
    // as 0 after the next load.
    settings->setAudioOffset(0.25);
    settings->updater().setChannel(UpdaterSettings::Channel::featureBeta);
    const auto encoded = settings->encode();
    EXPECT_EQ(encoded["audioOffsetIsCalculated"], false);
    EXPECT_EQ(encoded["audioOffset"], 0.25);
    // Index 4 is where a default file has portableSettingsName, so the directory takes a fixed
    // place once it is set.
    EXPECT_EQ(keysOf(encoded)[4], "portableSettingsDirectory");
    // Encoding what was decoded must give the same JSON again, or each load and save would change
    // the file.
    EXPECT_EQ(DeviceSettings::decode(encoded)->encode(), encoded);

    auto boolBuild = validFile();
    // A Boolean must not pass as the integer 1.
    boolBuild["previousBuild"] = true;
    EXPECT_THROW(DeviceSettings::decode(boolBuild), StoredValueError);

    // JSON has no form for NaN or infinity, so the setter refuses both and keeps 0.25.
    EXPECT_FALSE(settings->setAudioOffset(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(settings->setAudioOffset(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(settings->audioOffset(), 0.25);
}

// The stored channel count of the chosen microphone and the entries of a
// channel order are integers of any size: none of them makes the file unreadable.
TEST_F(DeviceSettingsTest, AnyStoredChannelCountOrOrderEntryIsReadAndTheRestOfTheFileKept) {
    // Covers negative numbers, one above the 16-bit range and one that doesn't fit in 32 bits.
    const struct {
        std::int64_t channelsPerFrame;
        std::int64_t orderEntry;
    } cases[] = {{-1, -3}, {70000, 70000}, {std::int64_t(1) << 40, std::int64_t(1) << 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channelsPerFrame);
        fs::remove_all(root());
        auto json = validFile();
        json["audioCaptureDevice"] = {{"framework", 1},
                                      {"uniqueId", "alsa_input.usb-mixer"},
                                      {"options", {{"connection", ""}, {"channelsPerFrame", c.channelsPerFrame}}}};
        // The entry's key joins the framework number and the unique id of the chosen device with a
        // colon. It has to match the device above, or its channels wouldn't be found.
        json["audioCaptureDeviceChannelsByDevice"] = {
            {"1:alsa_input.usb-mixer",
             {{"channels", Json::array({{{"enabled", true}, {"level", 1}, {"name", "L"}},
                                        {{"enabled", true}, {"level", 1}, {"name", "R"}}})},
              {"deliveredChannelCount", 2},
              {"order", Json::array({1, c.orderEntry, 0})}}}};
        writeText(file(), json.dump());
        auto settings = loadAndSettle();

        // No file moved aside means that the load accepted the stored one.
        for (const auto& entry : fs::directory_iterator(file().parent_path())) {
            EXPECT_NE(entry.path().filename().string().rfind("DeviceSettings.dat.unreadable-", 0), 0u);
        }
        const auto device = settings->audioCaptureDevice();
        EXPECT_EQ(device.uniqueId, QStringLiteral("alsa_input.usb-mixer"));
        EXPECT_TRUE(device.hasOptions);
        auto& channels = settings->audioCaptureDeviceConfiguration();
        ASSERT_EQ(channels.currentChannels().size(), 2u);
        EXPECT_EQ(channels.currentChannels()[1].name, QStringLiteral("R"));
        // The value 2^40 doesn't fit an int, so for that case the test asks just that the file is
        // read and its channels kept. The two smaller cases must come back unchanged.
        if (c.channelsPerFrame > -2 && c.channelsPerFrame < 100000) {
            EXPECT_EQ(device.options.channelsPerFrame, c.channelsPerFrame);
            EXPECT_EQ(stored()["audioCaptureDevice"]["options"]["channelsPerFrame"], c.channelsPerFrame);
            EXPECT_EQ(channels.currentSettings().order, (std::vector<int>{1, int(c.orderEntry), 0}));
        }
    }
}

TEST_F(DeviceSettingsTest, BurstOfChangesIsOneWriteAndFlushWritesAtOnce) {
    auto settings = loadAndSettle();
    // Created after the first load has settled, so the save that follows loading isn't counted.
    WriteCounter writes;
    // The changes are spread over at least 400 ms, during which the save must keep waiting.
    for (int index = 0; index < 100; ++index) {
        settings->setPortableSettingsName(QString("Show %1").arg(index));
        test::spinFor(4ms);
    }
    EXPECT_EQ(writes.count(), 0);
    // Longer than the save's delay, so the one write for the whole burst has happened by the check
    // below.
    test::spinFor(800ms);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(stored()["portableSettingsName"], "Show 99");

    settings->setEnableFlash(true);
    settings->flush();
    EXPECT_EQ(stored()["enableFlash"], true);
    // Waits past the delay again: had flush left the pending save in place, a third write would
    // appear.
    test::spinFor(700ms);
    EXPECT_EQ(writes.count(), 2); // the waiting save was cancelled
}

TEST_F(DeviceSettingsTest, SuppressedPersistenceNeverWrites) {
    auto settings = loadAndSettle();
    const std::string before = readText(file());
    WriteCounter writes;
    // Suppression is an option given to decode and not part of the file, so the same stored JSON
    // can also be opened with saving on.
    auto quiet = DeviceSettings::decode(stored(), {{DeviceSettings::suppressPersistenceKey, true}});
    EXPECT_TRUE(quiet->persistenceSuppressed());
    quiet->setEnableFlash(true);
    // The nested configurations report changes of their own, and those must not lead to a write
    // either.
    quiet->videoCaptureDeviceConfiguration().setZoom(3);
    quiet->audioCaptureDeviceConfiguration().updateDeliveredChannelCount(2, 2);
    // Saving at once and saving later are separate paths, and both must respect the option.
    quiet->flush();
    quiet->saveSoon();
    test::spinFor(800ms);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(readText(file()), before);

    // Only a Boolean true suppresses.
    EXPECT_FALSE(DeviceSettings::decode(stored(), {{DeviceSettings::suppressPersistenceKey, "true"}})->persistenceSuppressed());
    EXPECT_FALSE(DeviceSettings::decode(stored(), {{DeviceSettings::suppressPersistenceKey, false}})->persistenceSuppressed());
}

TEST_F(DeviceSettingsTest, WhateverIsAtTheObsoleteScriptsPathIsRemoved) {
    // The load clears whatever lies here, and the test tries a folder with content first and a
    // plain file second.
    const fs::path scripts = root() / "Support" / "Scripts";
    writeText(scripts / "old.scpt", "x");
    loadAndSettle();
    // symlink_status doesn't follow links, so even a link whose target is missing would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scripts)));

    // Begins the second round without a settings file, so the removal is shown for a fresh start
    // too.
    fs::remove(file());
    writeText(scripts, "a file, not a folder");
    loadAndSettle();
    EXPECT_FALSE(fs::exists(fs::symlink_status(scripts)));
}

TEST_F(DeviceSettingsTest, AScriptsLinkIsRemovedAndItsTargetLeftAlone) {
    // Lies outside the support root, where the load has no business deleting anything.
    QTemporaryDir outside;
    const fs::path target = outside.path().toStdString();
    writeText(target / "keep.txt", "keep");
    fs::create_directories(root() / "Support");
    fs::create_directory_symlink(target, root() / "Support" / "Scripts");
    loadAndSettle();
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "Support" / "Scripts")));
    // Deleting through the link would have emptied the target; just the link itself may go.
    EXPECT_EQ(readText(target / "keep.txt"), "keep");
}

// Change handlers against a coordinator whose recording model records calls.
class DeviceSettingsHandlersTest : public DeviceSettingsTest {
protected:
    void SetUp() override {
        DeviceSettingsTest::SetUp();
        // Settles before the coordinator is connected, so that loading and its save add no calls
        // to the record.
        settings_ = loadAndSettle();
        auto model = std::make_unique<test::RecordingModelDouble>();
        model_ = model.get();
        // Ownership moves to the coordinator, and model_ stays as a plain pointer for reading the
        // record, valid as long as the coordinator keeps this model.
        coordinator_.setRecordingModel(std::move(model));
        coordinator_.setDeviceSettings(settings_.get());
        model_->attach(*settings_);
    }
    // Hands over the recorded calls and empties the list, so each check sees just what happened
    // since the last one.
    Calls takeCalls() { return std::exchange(model_->calls, {}); }

    // Before the coordinator, which points at it until its end.
    std::unique_ptr<DeviceSettings> settings_;
    AppCoordinator coordinator_;
    test::RecordingModelDouble* model_ = nullptr;
};

TEST_F(DeviceSettingsHandlersTest, CaptureSwitchesRunAfterTheSetterAndOptionsApplyAtOnce) {
    settings_->setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::avFoundation, "cam2", false, {}});
    // Nothing is recorded inside the setter: a change of device is put off to the event loop,
    // which runs in the spin below.
    EXPECT_TRUE(takeCalls().empty());
    test::spinFor(20ms);
    EXPECT_EQ(takeCalls(), Calls{"scheduleVideoCaptureDeviceChange(cam2)"});

    // The device stays the same and its options now apply, so the call comes straight from the
    // setter, with no spin before the check.
    settings_->setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::avFoundation, "cam2", true, {"sdi-1"}});
    EXPECT_EQ(takeCalls(), Calls{"changeVideoCaptureDevice(sdi-1)"});
    // Switching the options off for the same device causes no call, even after the event loop has
    // run.
    settings_->setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::avFoundation, "cam2", false, {"sdi-1"}});
    test::spinFor(20ms);
    EXPECT_TRUE(takeCalls().empty());

    const AudioCaptureDevice base{CaptureFramework::blackmagic, "card", true, {"embedded", 2}};
    settings_->setAudioCaptureDevice(base);
    test::spinFor(20ms);
    EXPECT_EQ(takeCalls(), Calls{"scheduleAudioCaptureDeviceChange(card)"});
    // Just the channel count differs from base, which takes the lighter path of changing options
    // on the running device.
    auto more = base;
    more.options.channelsPerFrame = 8;
    settings_->setAudioCaptureDevice(more);
    EXPECT_EQ(takeCalls(), Calls{"changeAudioCaptureDeviceOptions(8)"});
    // Another connection on the same card calls for a change of the device itself, not just of its
    // channel count.
    auto analog = more;
    analog.options.connection = "analog";
    settings_->setAudioCaptureDevice(analog);
    test::spinFor(20ms);
    EXPECT_EQ(takeCalls(), Calls{"changeAudioCaptureDevice(analog)"});
}

TEST_F(DeviceSettingsHandlersTest, AudioOffsetReachesTheRecordingStateAndAdvisory) {
    settings_->setAudioOffset(0.2);
    EXPECT_EQ(model_->stateSnapshot().userAudioOffset, 0.2);
    auto advisory = settings_->audioOffsetAdvisory();
    EXPECT_EQ(advisory.key, "AUDIO_DELAY_CORRECTION_AHEAD_ADVISORY");
    // The number is formatted by the user's locale, so the test builds its expectation the same
    // way.
    EXPECT_EQ(std::get<QString>(advisory.arguments.at(0)), QLocale().toString(0.2));
    // Zero means no correction, and the recording state then holds no value instead of a 0.
    settings_->setAudioOffset(0);
    EXPECT_FALSE(model_->stateSnapshot().userAudioOffset.has_value());
    EXPECT_EQ(settings_->audioOffsetAdvisory().key, "AUDIO_DELAY_CORRECTION_NONE_ADVISORY");
    // For a negative offset the key carries the direction and the argument the size alone, so
    // 0.125 appears without its sign.
    settings_->setAudioOffset(-0.125);
    advisory = settings_->audioOffsetAdvisory();
    EXPECT_EQ(advisory.key, "AUDIO_DELAY_CORRECTION_BEHIND_ADVISORY");
    EXPECT_EQ(std::get<QString>(advisory.arguments.at(0)), QLocale().toString(0.125));
}

TEST_F(DeviceSettingsHandlersTest, ChoosingFoldersKeepsTenRecentAndLogsTheDestination) {
    auto folder = [](int n) { return QUrl::fromLocalFile(QString("/srv/rec%1/").arg(n)); };
    for (int n = 0; n < 10; ++n) {
        settings_->applyChosenDirectory(FileArchive::Location::cueSnapshot, folder(n));
    }
    ASSERT_EQ(settings_->recentDirectories().size(), 10u);
    EXPECT_EQ(settings_->recentDirectories().front(), folder(9));
    // The folder is already in the list as 9, 8, 7 and so on. Choosing it again moves it to the
    // front and adds no second entry.
    settings_->applyChosenDirectory(FileArchive::Location::cueSnapshot, folder(7)); // third
    EXPECT_EQ(settings_->recentDirectories(),
              (std::vector<QUrl>{folder(7), folder(9), folder(8), folder(6), folder(5), folder(4), folder(3),
                                 folder(2), folder(1), folder(0)}));
    // An eleventh folder pushes out the one used longest ago, folder 0, which leaves folder 1 at
    // the end.
    settings_->applyChosenDirectory(FileArchive::Location::cueSnapshot, folder(10));
    EXPECT_EQ(settings_->recentDirectories().size(), 10u);
    EXPECT_EQ(settings_->recentDirectories().front(), folder(10));
    EXPECT_EQ(settings_->recentDirectories().back(), folder(1));
    // Drops whatever the choices above recorded, so the checks below start from an empty list.
    takeCalls();

    LogCapture log;
    // The chooser is passed in as a function that gets a done callback, so the test can answer at
    // once without a dialog.
    settings_->chooseDirectory(FileArchive::Location::snapshot, [&](auto done) { done(folder(20)); });
    EXPECT_EQ(settings_->snapshotArchive(), FileArchive::local(folder(20)));
    EXPECT_NE(log.text().find("{Setting} Snapshot location: Local (default) -> Local (/srv/rec20/)"), std::string::npos);
    // Snapshots have no part in the estimate of recording time, so no call is expected.
    EXPECT_TRUE(takeCalls().empty());

    // Finishing without a folder leaves the archive as it was.
    settings_->chooseDirectory(FileArchive::Location::recording, [](auto done) { done(std::nullopt); });
    EXPECT_EQ(settings_->recordingArchive(), FileArchive::defaultArchive());
    settings_->chooseDirectory(FileArchive::Location::recording, [&](auto done) { done(folder(21)); });
    EXPECT_EQ(takeCalls(), Calls{"refreshRecordingTimeEstimate()"});
    // The same folder again is no change, so the estimate isn't worked out a second time.
    settings_->setRecordingArchive(FileArchive::local(folder(21)));
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(DeviceSettingsHandlersTest, EqualValuesNotifyNobodyAndWithoutAppChangesStillSave) {
    int told = 0;
    QObject::connect(settings_.get(), &DeviceSettings::delayNetworkChanged, [&] { ++told; });
    WriteCounter writes;
    // Equals the value already held, so neither a signal nor a save may follow.
    settings_->setDelayNetwork(false);
    test::spinFor(700ms);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(writes.count(), 0);

    // The setters below must work without anything to control, and their values must still be
    // saved.
    settings_->setCaptureControl(nullptr);
    settings_->setVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::ndi, "studio", false, {}});
    settings_->setAudioOffset(0.5);
    // Two changes in a row share one write.
    ASSERT_TRUE(test::spinUntil([&] { return writes.count() == 1; }, 1500ms));
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(stored()["videoCaptureDevice"]["uniqueId"], "studio");
}

} // namespace
} // namespace kestrin
