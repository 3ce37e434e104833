#include "models/recording/RecordingModel.h"

#include "foundation/EventStore.h"
#include "models/capture/CameraPreview.h"
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/StillImage.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/SmallDisk.h"

#include "support/LogLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// Every tag exiftool (a reader independent of the writer) finds, by group:name.
nlohmann::json readTags(const QString& path) {
    const auto result = test::runProgram({"exiftool", "-j", "-G1", "-struct", path.toStdString()});
    if (result.exitCode != 0) return {};
    const auto parsed = nlohmann::json::parse(result.output, nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : nlohmann::json{};
}

// The raw XMP packet of the file.
std::string rawXmp(const QString& path) {
    return test::runProgram({"exiftool", "-b", "-XMP", path.toStdString()}).output;
}

std::string text(const nlohmann::json& tags, const char* key) {
    if (!tags.contains(key)) return "<missing " + std::string(key) + ">";
    const auto& value = tags[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

CuePhotoTags cue125() {
    CuePhotoTags tags;
    tags.cueNumber = QStringLiteral("12.5");
    tags.cueScope = {QStringLiteral("3")};
    tags.cueTrigger = CuePhotoCueListTrigger::Action::complete;
    tags.captureTime = QDateTime::currentDateTime();
    return tags;
}

class RecordingSnapshotsTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        // These cases take stills one right after the other on purpose.
        model_->snapshots().setSnapshotInterval(std::chrono::milliseconds(0));
        QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event.kind); });
        QObject::connect(&model_->snapshots(), &RecordingSnapshots::stillStatusMessage,
                         [this](const QString& key) { statusKeys_.push_back(key); });
        model_->snapshots().setSnapshotFlash([this] { ++flashes_; });
    }
    void TearDown() override {
        source_.reset();
        model_.reset();
        settings_.reset();
        DesktopHomeTest::TearDown();
    }
    QString desktop() const { return home_ + QStringLiteral("/Desktop"); }
    // Capture running, as in the program: the preview started, then frames.
    void startSource() {
        model_->setStartupDelay(std::chrono::milliseconds(0));
        model_->start();
        ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }));
        source_ = std::make_unique<test::PacedCaptureSource>(*model_, 320, 180, false);
        ASSERT_TRUE(test::spinUntil([&] { return model_->preview().snapshotImage().has_value(); }));
    }
    DeviceSettings& settings() {
        if (!settings_) {
            settings_ = std::make_unique<DeviceSettings>();
            model_->setDeviceSettings(settings_.get());
        }
        return *settings_;
    }
    QStringList stills(const QString& folder) const {
        return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    }
    bool hasEvent(RecordingEvent::Kind kind) const {
        return std::find(events_.begin(), events_.end(), kind) != events_.end();
    }

    std::unique_ptr<RecordingModel> model_;
    std::unique_ptr<DeviceSettings> settings_;
    std::unique_ptr<test::PacedCaptureSource> source_;
    std::vector<RecordingEvent::Kind> events_;
    std::vector<QString> statusKeys_;
    int flashes_ = 0;
};

TEST_F(RecordingSnapshotsTest, SnapshotOfThePacedSourceIsAJpegWithItsDescriptionsAndNoCueBlock) {
    startSource();
    ASSERT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    const auto files = stills(desktop());
    ASSERT_EQ(files.size(), 1);
    const QString path = desktop() + QLatin1Char('/') + files[0];
    const QString name = files[0].chopped(4);

    const QImage still(path);
    ASSERT_FALSE(still.isNull());
    EXPECT_EQ(still.size(), QSize(320, 180));
    // The paced source's grey (luma 126) survives the encoding.
    EXPECT_NEAR(qGray(still.pixel(160, 90)), 126, 8);

    const auto tags = readTags(path);
    EXPECT_EQ(text(tags, "IFD0:ImageDescription"), name.toStdString());
    EXPECT_EQ(text(tags, "IPTC:Caption-Abstract"), name.toStdString());
    EXPECT_EQ(text(tags, "ExifIFD:UserComment"), name.toStdString());
    EXPECT_EQ(text(tags, "IFD0:Orientation"), "Horizontal (normal)");
    const QString software = QString::fromStdString(text(tags, "IFD0:Software"));
    EXPECT_TRUE(software.startsWith(QStringLiteral("Kestrin ")) && software.endsWith(QStringLiteral(" by Marlo Solutions")))
        << software.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromStdString(text(tags, "ExifIFD:DateTimeOriginal")))
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}$"))
                    .match(QString::fromStdString(text(tags, "ExifIFD:SubSecTimeOriginal")))
                    .hasMatch())
        << text(tags, "ExifIFD:SubSecTimeOriginal");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[+-]\\d\\d:\\d\\d$"))
                    .match(QString::fromStdString(text(tags, "ExifIFD:OffsetTimeOriginal")))
                    .hasMatch());
    EXPECT_EQ(rawXmp(path).find("marlo"), std::string::npos);

    EXPECT_EQ(statusKeys_, std::vector<QString>{QStringLiteral("RECORDING_STATUS_SNAPSHOT_SAVED")});
    EXPECT_EQ(flashes_, 1);
    EXPECT_TRUE(events_.empty());
}

TEST_F(RecordingSnapshotsTest, CuePhotoCarriesTheCueInItsOwnXmpNamespace) {
    startSource();
    QDir(home_).mkpath(QStringLiteral("cues"));
    settings().setCueSnapshotArchive(FileArchive::local(QUrl::fromLocalFile(home_ + QStringLiteral("/cues"))));
    const CuePhotoTags tags = cue125();
    ASSERT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("Gala 3-12.5 Complete"), tags, QStringLiteral("cue 3/12.5")),
              std::nullopt);
    const QString path = home_ + QStringLiteral("/cues/Gala 3-12.5 Complete.jpg");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(stills(desktop()).isEmpty());

    const auto read = readTags(path);
    EXPECT_EQ(text(read, "XMP-marlo:CueNumber"), "12.5");
    EXPECT_EQ(text(read, "XMP-marlo:CueTrigger"), "complete");
    EXPECT_EQ(text(read, "XMP-marlo:ConsoleFamily"), "eos");
    EXPECT_EQ(text(read, "IFD0:ImageDescription"), "Gala 3-12.5 Complete");
    const auto xmp = rawXmp(path);
    // exiftool shows dates in its own form: the stored text is read from the packet.
    EXPECT_NE(xmp.find(tags.captureTimeText(QTimeZone::systemTimeZone()).toStdString()), std::string::npos) << xmp;
    EXPECT_TRUE(read.contains("XMP-marlo:CaptureTime"));
    EXPECT_NE(xmp.find("xmlns:marlo=\"https://kestrinhq.app/cuephoto/1.0/\""), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<marlo:CueScope>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<rdf:Seq>"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("<rdf:li>3</rdf:li>"), std::string::npos) << xmp;

    EXPECT_EQ(statusKeys_, std::vector<QString>{QStringLiteral("RECORDING_STATUS_CUE_PHOTO_SAVED")});
    // Cue photos do not flash the snapshot slot.
    EXPECT_EQ(flashes_, 0);
}

TEST_F(RecordingSnapshotsTest, CaptureTimeTextHasMillisecondsAndTheZoneOffset) {
    CuePhotoTags tags;
    tags.captureTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    EXPECT_EQ(tags.captureTimeText(QTimeZone(5 * 3600 + 1800)), QStringLiteral("2026-03-04T10:36:07.089+05:30"));
    EXPECT_EQ(tags.captureTimeText(QTimeZone(-3 * 3600)), QStringLiteral("2026-03-04T02:06:07.089-03:00"));
    EXPECT_EQ(tags.captureTimeText(QTimeZone(0)), QStringLiteral("2026-03-04T05:06:07.089+00:00"));
}

TEST_F(RecordingSnapshotsTest, NoFrameOrNoStartedPreviewIsRefusedWithNoFrames) {
    EXPECT_EQ(model_->snapshots().takeSnapshot(), RecordingError::noFrames);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("q"), cue125(), QStringLiteral("q")), RecordingError::noFrames);
    EXPECT_EQ(events_, (std::vector{RecordingEvent::Kind::noFrames, RecordingEvent::Kind::noFrames}));

    // Frames come while capture runs.
    startSource();
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_TRUE(stills(desktop()).size() == 1);
    EXPECT_EQ(flashes_, 1);

    // Capture stopped: the last picture is still there, but the preview is no longer started.
    model_->stop();
    ASSERT_TRUE(test::spinUntil(
        [&] { return model_->view().cameraPreview().status() == CameraPreview::Status::stopped; }));
    ASSERT_TRUE(model_->previewImage());
    events_.clear();
    EXPECT_EQ(model_->snapshots().takeSnapshot(), RecordingError::noFrames);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("q"), cue125(), QStringLiteral("q")), RecordingError::noFrames);
    EXPECT_EQ(events_, (std::vector{RecordingEvent::Kind::noFrames, RecordingEvent::Kind::noFrames}));
    EXPECT_TRUE(stills(desktop()).size() == 1);
    EXPECT_EQ(flashes_, 1);
}

TEST_F(RecordingSnapshotsTest, AMissingDesktopIsMadeAndTakesTheStill) {
    startSource();
    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    ASSERT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(desktop()).size(), 1);
    EXPECT_TRUE(events_.empty());
}

TEST_F(RecordingSnapshotsTest, NoFolderAtAllFailsWithItsEventAndNoFlash) {
    startSource();
    // A file where the Desktop belongs: there is none, and none can be made.
    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    QFile blocker(desktop());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A chosen folder that is gone falls through to the missing Desktop too.
    settings().setSnapshotArchive(FileArchive::local(QUrl::fromLocalFile(home_ + QStringLiteral("/gone"))));
    EXPECT_EQ(model_->snapshots().takeSnapshot(), RecordingError::snapshotNoURL);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("q"), cue125(), QStringLiteral("q")), RecordingError::snapshotNoURL);
    EXPECT_EQ(events_, (std::vector{RecordingEvent::Kind::snapshotNoLocation, RecordingEvent::Kind::cuePhotoNoLocation}));
    EXPECT_EQ(flashes_, 0);
    EXPECT_TRUE(statusKeys_.empty());
}

TEST_F(RecordingSnapshotsTest, AStillNeverReplacesAnExistingFile) {
    startSource();
    // Without a date in the name every snapshot asks for the same file.
    Recording recording;
    recording.showName = QStringLiteral("Gala");
    recording.fileNameComponents = {FileNameComponent::showName};
    model_->setRecordingSettings(recording);
    QFile existing(desktop() + QStringLiteral("/Gala.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the earlier still");
    existing.close();

    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("Gala"), cue125(), QStringLiteral("q")), std::nullopt);
    EXPECT_EQ(stills(desktop()), (QStringList{"Gala 2.jpg", "Gala 3.jpg", "Gala 4.jpg", "Gala.jpg"}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("the earlier still"));
    EXPECT_FALSE(QImage(desktop() + QStringLiteral("/Gala 4.jpg")).isNull());
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(flashes_, 2);
}

// A still the writer cannot place (here on a full disk) is logged and
// posted in the fixed texts, which carry no reason.
TEST_F(RecordingSnapshotsTest, AFailedStillIsLoggedAndPostedInTheFixedTexts) {
    startSource();
    test::SmallDisk disk(64 * 1024, desktop().toStdString());
    ASSERT_TRUE(disk.mounted()) << disk.error();
    disk.fill();
    EventStore store;
    EventStore::install(&store);
    const std::size_t before = test::appLines().size();
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("q"), cue125(), QStringLiteral("Eos 1")), std::nullopt);
    EXPECT_TRUE(test::spinUntil([&] { return store.events().size() >= 2; }));
    EventStore::install(nullptr);
    EXPECT_EQ(events_, (std::vector{RecordingEvent::Kind::snapshotSaveFailed, RecordingEvent::Kind::cuePhotoSaveFailed}));
    const auto snapshotLines = test::appLinesSince(before, "Failed to save the snapshot");
    ASSERT_EQ(snapshotLines.size(), 1u);
    EXPECT_NE(snapshotLines[0].find("[Error]"), std::string::npos) << snapshotLines[0];
    EXPECT_TRUE(snapshotLines[0].ends_with("[Recording] Failed to save the snapshot")) << snapshotLines[0];
    const auto cueLines = test::appLinesSince(before, "Failed to save the cue snapshot");
    ASSERT_EQ(cueLines.size(), 1u);
    EXPECT_NE(cueLines[0].find("[Error]"), std::string::npos) << cueLines[0];
    EXPECT_TRUE(cueLines[0].ends_with("[Recording] Failed to save the cue snapshot from Eos 1")) << cueLines[0];
    std::vector<QString> messages;
    for (const auto& event : store.events()) messages.push_back(event.message.resolved());
    std::sort(messages.begin(), messages.end()); // the store lists the newest first
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], QStringLiteral("The cue photo could not be saved."));
    EXPECT_EQ(messages[1], QStringLiteral("The snapshot could not be saved."));
    EXPECT_TRUE(stills(desktop()).isEmpty());
}

// A flood of snapshot commands (a console repeating one, a bundle of
// hundreds) takes one still per interval and logs the drops as one count.
TEST_F(RecordingSnapshotsTest, SnapshotsTooSoonAfterTheLastAreDroppedAndCounted) {
    startSource();
    model_->snapshots().setSnapshotInterval(std::chrono::milliseconds(300));
    const auto linesBefore = test::appLines().size();
    for (int i = 0; i < 500; ++i) EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(desktop()).size(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(310));
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(desktop()).size(), 2);
    const auto lines = test::appLines();
    std::vector<std::string> snapshotLines;
    for (auto i = linesBefore; i < lines.size(); ++i)
        if (lines[i].find("napshot") != std::string::npos) snapshotLines.push_back(lines[i]);
    ASSERT_EQ(snapshotLines.size(), 4u) << "two saves, the first drop and the count";
    EXPECT_NE(snapshotLines[1].find("Dropped a snapshot that came too soon"), std::string::npos) << snapshotLines[1];
    EXPECT_NE(snapshotLines[2].find("Dropped 499 snapshots"), std::string::npos) << snapshotLines[2];
    EXPECT_TRUE(events_.empty());
}

TEST_F(RecordingSnapshotsTest, ConsoleNamesStayOneFileInsideTheFolder) {
    startSource();
    QDir(home_).mkpath(QStringLiteral("cues"));
    const QString cues = home_ + QStringLiteral("/cues");
    settings().setCueSnapshotArchive(FileArchive::local(QUrl::fromLocalFile(cues)));
    struct Case {
        QString given;
        QString written; // empty: the recording's own timestamped name
    };
    const Case cases[] = {
        {QStringLiteral("../../escape"), QStringLiteral("escape")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral("Cue\n1\t:2\x01"), QStringLiteral("Cue12")},
        {QStringLiteral(".."), QString()},
        {QString(400, QLatin1Char('x')), QString(200, QLatin1Char('x'))},
    };
    for (const auto& c : cases) {
        const QStringList before = stills(cues);
        ASSERT_EQ(model_->snapshots().takeCuePhoto(c.given, cue125(), QStringLiteral("q")), std::nullopt);
        QStringList added = stills(cues);
        for (const auto& name : before) added.removeOne(name);
        ASSERT_EQ(added.size(), 1) << c.given.toStdString();
        if (c.written.isEmpty()) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.\\d{3}\\.jpg$"))
                            .match(added[0])
                            .hasMatch())
                << added[0].toStdString();
        } else {
            EXPECT_EQ(added[0], c.written + QStringLiteral(".jpg"));
        }
    }
    EXPECT_EQ(QDir(home_).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList{});
    EXPECT_TRUE(stills(desktop()).isEmpty());
}

TEST_F(RecordingSnapshotsTest, FlashDelaysTheStillUnlessRecordingOrWithoutATorch) {
    startSource();
    model_->snapshots().setStillFlashDelay(300ms);
    settings().setEnableFlash(true);
    VideoCaptureDevice camera;
    camera.framework = CaptureFramework::avFoundation;
    camera.uniqueId = QStringLiteral("cam");
    model_->screenMirror().setVideoCaptureDevice(camera);
    VideoCaptureDevice ndi;
    ndi.framework = CaptureFramework::ndi;
    ndi.uniqueId = QStringLiteral("sender");
    // The stored choice is a sender not found: the camera it kept is the selected source.
    settings().setVideoCaptureDevice(ndi);

    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("camera cue"), cue125(), QStringLiteral("q")), std::nullopt);
    EXPECT_TRUE(stills(desktop()).isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return stills(desktop()).size() == 2; }, 3000ms));
    EXPECT_TRUE(stills(desktop()).contains(QStringLiteral("camera cue.jpg")));

    // A network source has no torch: the cue photo is saved at once, the snapshot still waits.
    model_->screenMirror().setVideoCaptureDevice(ndi);
    EXPECT_EQ(model_->snapshots().takeCuePhoto(QStringLiteral("ndi cue"), cue125(), QStringLiteral("q")), std::nullopt);
    EXPECT_TRUE(stills(desktop()).contains(QStringLiteral("ndi cue.jpg")));
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(desktop()).size(), 3);
    ASSERT_TRUE(test::spinUntil([&] { return stills(desktop()).size() == 4; }, 3000ms));
}

TEST_F(RecordingSnapshotsTest, ChosenFolderIsUsedAndAMissingOneFallsBackToTheDesktop) {
    startSource();
    QDir(home_).mkpath(QStringLiteral("shots"));
    settings().setSnapshotArchive(FileArchive::local(QUrl::fromLocalFile(home_ + QStringLiteral("/shots"))));
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(home_ + QStringLiteral("/shots")).size(), 1);
    EXPECT_TRUE(stills(desktop()).isEmpty());
    ASSERT_TRUE(QDir(home_ + QStringLiteral("/shots")).removeRecursively());
    EXPECT_EQ(model_->snapshots().takeSnapshot(), std::nullopt);
    EXPECT_EQ(stills(desktop()).size(), 1);
}

// Whatever layout the frame arrives in, the still shows its colours: red on
// the left, blue on the right.
TEST(StillImageEncoding, EveryPixelLayoutKeepsItsColours) {
    const QImage::Format formats[] = {QImage::Format_RGB32,         QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_ARGB32,        QImage::Format_RGBX8888,
                                      QImage::Format_RGBA8888,      QImage::Format_RGB888,
                                      QImage::Format_BGR888,        QImage::Format_RGB16};
    for (const auto format : formats) {
        SCOPED_TRACE(static_cast<int>(format));
        QImage image(64, 32, format);
        image.fill(Qt::blue);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x) image.setPixelColor(x, y, Qt::red);
        QString error;
        const auto still = encodeStill(image, {QStringLiteral("Colours"), QDateTime::currentDateTime(), {}}, error);
        ASSERT_TRUE(still) << error.toStdString();
        const QImage decoded = QImage::fromData(still->bytes, "JPEG");
        ASSERT_EQ(decoded.size(), image.size());
        const QColor left = decoded.pixelColor(8, 16), right = decoded.pixelColor(56, 16);
        EXPECT_GT(left.red(), 200);
        EXPECT_LT(left.blue(), 60);
        EXPECT_GT(right.blue(), 200);
        EXPECT_LT(right.red(), 60);
    }
}

bool metadataLibraryIsMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/libexiv2.so") != std::string::npos) return true;
    }
    return false;
}

// A program that never takes a still keeps the metadata library out, and its
// first still carries its description all the same.
// In a process of its own: the threadsafe style runs the test program again
// for this test alone, so no earlier still has loaded it.
TEST(StillImageEncoding, TheMetadataLibraryIsLoadedWithTheFirstStillOnly) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const int mappedAtStart = metadataLibraryIsMapped() ? 1 : 0;
            QImage image(32, 16, QImage::Format_RGB32);
            image.fill(Qt::red);
            QString error;
            const auto still = encodeStill(image, {QStringLiteral("Opening still"), QDateTime::currentDateTime(), {}}, error);
            const int notDescribed = still && still->bytes.contains("Opening still") ? 0 : 2;
            const int notMappedAfter = metadataLibraryIsMapped() ? 0 : 4;
            std::_Exit(mappedAtStart | notDescribed | notMappedAfter);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kestrin
