// An operator sets up a recording in the running application, driven through
// QTest under a private X server: the capture page's resolution picker takes
// the camera's 1920x1080 at 25 fps, the output page takes ProRes and a file
// name of the show name and the date, the channel editor swaps the source's
// two channels by a drag of the handle and the delay correction takes 40 ms.
// The record button makes two movies (without and with the delay), read
// back with ffprobe and ffmpeg: their size, rate, codec and name, the two
// channels in swapped order, and the clicks of the source 40 ms later against
// the camera's pictures once the delay is in.
#include "models/device/DeviceSettings.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/audio/AudioChannelEditor.h"
#include "views/audio/AudioChannelEditorTile.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioDelayCorrection.h"
#include "views/forms/CustomComponentEditorHorizontal.h"
#include "views/main/MainView.h"
#include "views/main/RecordButton.h"
#include "views/recording/RecordingNameEditor.h"
#include "views/recording/SettingsRecording.h"
#include "views/recording/SettingsRecordingOutput.h"
#include "views/recording/SettingsRecordingVideoCapture.h"

#include "views/ApplicationRun.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MovieSound.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <iostream>
#include <cmath>

namespace kestrin {
namespace recording_setup_run_test {
namespace {

using namespace std::chrono_literals;
using test::numbersPerLine;
using test::spinUntil;

constexpr int soundRate = 44100;

// The source's first channel clicks on every whole second of its time
// line, its second channel a quarter of a second later.
double click(std::int64_t frame, int channel) {
    const std::int64_t at = frame - (channel == 0 ? 0 : soundRate / 4);
    return at >= 0 && at % soundRate < 2 ? 0.9 : 0.0;
}

// The camera: each picture shows its number within the camera's second (0
// to 24) as five black or white bars, lowest bit on the left, so that every
// picture tells when its second started, pictures dropped on a busy machine
// or not.
std::string cameraGraph() {
    std::string graph = "color=c=black:size=1920x1080:rate=25";
    for (int bit = 0; bit < 5; ++bit)
        graph += ",drawbox=x=" + std::to_string(bit * 384) + ":y=0:w=384:h=1080:c=white:t=fill:enable='mod(floor(mod(n\\,25)/" +
                 std::to_string(1 << bit) + ")\\,2)'";
    return graph + ",format=nv12";
}

// The movie as ffprobe and ffmpeg read it.
struct Movie {
    std::string videoStream; // codec_name,width,height,r_frame_rate
    int channels = 0;
    int rate = 0;
    // The pictures' times, and the time of the start of a second of the
    // camera's as the pictures' brightness tells it.
    std::vector<double> pictures;
    std::optional<double> secondStart;
    double startSpread = 0; // between the pictures' own readings
    // Each track's clicks (samples above half scale, one time per click).
    std::vector<std::vector<double>> clicks;
};

Movie read(const QString& path) {
    Movie movie;
    const auto file = path.toStdString();
    movie.videoStream = QString::fromStdString(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                                 "-show_entries", "stream=codec_name,width,height,r_frame_rate",
                                                                 "-of", "csv=p=0", file})
                                                   .output)
                            .trimmed()
                            .toStdString();
    const auto audio = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                 "stream=channels,sample_rate,start_time", "-of", "default=nw=1:nk=1", file})
                                   .output);
    movie.pictures = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                               "packet=pts_time", "-of", "csv=p=0", file})
                                 .output);
    std::sort(movie.pictures.begin(), movie.pictures.end());
    // Every picture in presentation order, shrunk to its five bars.
    const auto grey = test::runProgram({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v:0", "-fps_mode", "passthrough",
                                        "-vf", "scale=5:1,format=gray", "-f", "rawvideo", "-"})
                          .output;
    // The first picture stands at the start, whenever it came.
    std::vector<double> starts;
    for (std::size_t i = 1; i < std::min(grey.size() / 5, movie.pictures.size()); ++i) {
        int frame = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (std::uint8_t(grey[i * 5 + std::size_t(bit)]) > 128) frame |= 1 << bit;
        starts.push_back(movie.pictures[i] - double(frame) / 25);
    }
    if (!starts.empty()) {
        // Each second has its own start: they are compared a whole number of
        // seconds apart.
        std::vector<double> offsets;
        for (const double start : starts) offsets.push_back(std::fmod(start - starts.front() + 100.5, 1.0) - 0.5);
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        movie.startSpread = *high - *low;
        std::nth_element(offsets.begin(), offsets.begin() + std::ptrdiff_t(offsets.size() / 2), offsets.end());
        movie.secondStart = starts.front() + offsets[offsets.size() / 2];
    }
    if (audio.size() < 3) return movie;
    movie.rate = int(audio[0]);
    movie.channels = int(audio[1]);
    movie.clicks = test::clickTimes(file, movie.channels, movie.rate, audio[2]);
    return movie;
}

// Where a click falls in the camera's second: both repeat once a second, so
// this holds from one movie to the next.
double afterFlash(const Movie& movie, double click) {
    const double p = std::fmod(click - *movie.secondStart, 1.0);
    return p < 0 ? p + 1.0 : p;
}

class RecordingSetupRunTest : public test::ApplicationRunTest {};

SettingsRecordingDetail& recordingDetail(SettingsHome& settings) {
    return *qobject_cast<SettingsRecordingDetail*>(settings.pageViews(SettingsRootItem::recording).detail);
}

// A click on the recording page's sub-page row.
bool openRecordingItem(SettingsHome& settings, SettingsRecordingItem item) {
    auto* list = settings.pageViews(SettingsRootItem::recording).content->findChild<SettingsRecording*>();
    if (!list) return false;
    const auto& items = SettingsItems::allRecordingItems;
    const int row = int(std::find(items.begin(), items.end(), item) - items.begin());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    return spinUntil([&] {
        auto& detail = recordingDetail(settings);
        return item == SettingsRecordingItem::capture ? detail.capturePage() != nullptr
                                                       : detail.outputPage() != nullptr;
    });
}

// The picker's list opened with a click, the entry reached with the arrow
// keys and taken with Return.
bool pick(QComboBox& picker, int index) {
    if (index < 0 || index >= picker.count()) return false;
    QTest::mouseClick(&picker, Qt::LeftButton);
    QAbstractItemView* list = picker.view();
    if (!spinUntil([&] { return list->isVisible(); })) return false;
    for (int tries = 0; tries < picker.count() && list->currentIndex().row() != index; ++tries)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    return spinUntil([&] { return !list->isVisible(); }) && picker.currentIndex() == index;
}

QString record(test::RunningApplication& app, RecordButton& button, std::chrono::milliseconds length) {
    RecordingModel& model = *app.coordinator.recordingModel();
    auto& intake = model.intake();
    if (!spinUntil([&] { return intake.hasCompositedFrame() && intake.audioInput() && model.previewImage(); }, 20s))
        return {};
    QTest::mouseClick(&button, Qt::LeftButton);
    if (!spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }, 10s)) return {};
    test::spinFor(length);
    QTest::mouseClick(&button, Qt::LeftButton);
    if (!spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }, 30s)) return {};
    return model.lastRecordingPath();
}

TEST_F(RecordingSetupRunTest, AFormatCodecNameChannelOrderAndDelayChosenInTheSettingsReachTheMovie) {
    if (test::ranOnVirtualDisplay(std::chrono::seconds(240))) return;
    ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    test::OwnPipeSource source("kestrin_setup_run", "s16le", soundRate, 2);
    ASSERT_TRUE(source.loaded()) << "the sound server did not load a pipe source";
    setenv(SyntheticCamera::environmentVariable, cameraGraph().c_str(), 1);
    const QString show = QStringLiteral("Opening Night");
    // This computer's microphone, as the last run of the program left it:
    // the recording model reads it when it is made.
    DeviceSettings::shared().setAudioCaptureDevice(
        {CaptureFramework::avFoundation, QString::fromStdString(source.name()), false, {}});
    DeviceSettings::shared().setAudioOffset(0);
    test::RunningApplication app([&](AppCoordinator& coordinator) {
        Recording recording = coordinator.portableSettings()->recording();
        recording.showName = show;
        // The show was last recorded from another camera.
        recording.resolution = {1280, 720};
        coordinator.portableSettings()->setRecording(recording);
    });
    ASSERT_TRUE(app.shown());
    test::PacedPipeFeed feed(source.name(), 2, soundRate, click);
    ASSERT_TRUE(feed.isOpen());
    RecordingModel& model = *app.coordinator.recordingModel();
    model.setStartupDelay(20ms);

    SettingsHome* opened = test::openSettingsPage(*app.window, SettingsRootItem::recording);
    ASSERT_NE(opened, nullptr);
    SettingsHome& settings = *opened;

    // The camera's format, picked in the capture page.
    ASSERT_TRUE(openRecordingItem(settings, SettingsRecordingItem::capture));
    SettingsRecordingCaptureDevices& capture = *recordingDetail(settings).capturePage();
    SettingsRecordingResolution& resolution = *capture.videoSection()->resolutionRow();
    ASSERT_TRUE(spinUntil(
        [&] {
            // Not while the camera starts.
            if (!resolution.picker()->isEnabled()) return false;
            const auto& entries = resolution.entries();
            return std::any_of(entries.begin(), entries.end(),
                               [](const auto& e) { return e.value && e.value->width() == 1920 && e.value->height() == 1080; });
        },
        15s))
        << [&] {
               std::string texts = resolution.valueLabel()->text().toStdString() + " |";
               for (const auto& e : resolution.entries()) texts += " " + e.text.toStdString();
               return texts + " | " + model.screenMirror().videoCaptureDevice().uniqueId.toStdString();
           }();
    const auto& entries = resolution.entries();
    const int hd = int(std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.value && e.value->width() == 1920 && e.value->height() == 1080; }) -
                       entries.begin());
    ASSERT_TRUE(pick(*resolution.picker(), hd))
        << "entry " << hd << " of " << resolution.picker()->count() << ", at " << resolution.picker()->currentIndex()
        << (resolution.picker()->isEnabled() ? "" : ", disabled") << (resolution.picker()->isVisible() ? "" : ", hidden");
    EXPECT_TRUE(spinUntil([&] { return capture.videoSection()->frameRateRow()->valueLabel()->text().contains(QStringLiteral("25")); }, 10s))
        << capture.videoSection()->frameRateRow()->valueLabel()->text().toStdString();
    EXPECT_EQ(app.document().recording().resolution, (VideoDimensions{1920, 1080}));

    // Channel 2 dragged by its handle in front of channel 1.
    SettingsRecordingAudioCapture& audio = *capture.audioSection();
    ASSERT_TRUE(spinUntil([&] { return model.audioChannels().audioPreview().channels().size() == 2; }, 15s))
        << "recording from " << model.screenMirror().audioCaptureDevice().uniqueId.toStdString() << ", "
        << (model.intake().audioInput() ? "sound arrives" : "no sound");
    AudioChannelEditor& editor = *audio.channelsSection()->editor();
    editor.redrawNow();
    ASSERT_TRUE(editor.tile(0) && editor.tile(1));
    QWidget* grid = editor.grid();
    QWidget* handle = editor.tile(1)->dragHandle();
    const QPoint target = grid->mapTo(grid->window(), editor.tile(0)->geometry().topLeft() + QPoint(4, editor.tile(0)->height() / 2));
    // The platform drag runs a loop of its own: the pointer moves over the
    // first tile from inside it, and lets go once the drop place shows.
    QTimer steps;
    steps.setInterval(50);
    int step = 0;
    bool released = false;
    bool gaveUp = false;
    QObject::connect(&steps, &QTimer::timeout, grid, [&] {
        QWindow* window = grid->window()->windowHandle();
        if (released || gaveUp) return;
        // The drag's loop ends only with the button's release: it is let go
        // at the last step even where the drop place never showed.
        const bool dropShows = editor.dropIndicator()->isVisible();
        if (dropShows || ++step > 200) {
            QTest::mouseRelease(window, Qt::LeftButton, {}, target + QPoint(step % 4, 0));
            (dropShows ? released : gaveUp) = true;
        } else {
            QTest::mouseMove(window, target + QPoint(step % 4, 0));
        }
    });
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    steps.start();
    QTest::mouseMove(handle, handle->rect().center() + QPoint(QApplication::startDragDistance() + 4, 0));
    ASSERT_TRUE(spinUntil([&] { return released || gaveUp; }, 20s));
    steps.stop();
    ASSERT_TRUE(released) << "the drop place did not show over the first tile";
    ASSERT_TRUE(spinUntil([&] { return model.audioChannels().audioChannelOrder() == std::vector<int>{1, 0}; }, 5s))
        << "the drop did not put channel 2 first";

    // ProRes and a file name of the show name and the date: the period
    // between them removed with its chip's button.
    ASSERT_TRUE(openRecordingItem(settings, SettingsRecordingItem::output));
    SettingsRecordingOutput& output = *recordingDetail(settings).outputPage();
    QComboBox& codec = *output.videoCodecPicker();
    ASSERT_TRUE(pick(codec, codec.findData(int(RecordingVideoCodec::proRes422))));
    EXPECT_EQ(app.document().recording().videoCodec, RecordingVideoCodec::proRes422);
    CustomComponentEditorHorizontal& chips = *output.nameEditor()->chips();
    const auto blocks = chips.currentBlocks();
    const auto period = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) {
        return b.customComponent.value == std::int64_t(FileNameComponent::delimiterPeriod);
    });
    ASSERT_NE(period, blocks.end());
    QWidget* canvas = chips.widget();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(&chips, chips.removeButtonRect(*period).center().toPoint()));
    ASSERT_EQ(app.document().recording().fileNameComponents,
              (std::vector<FileNameComponent>{FileNameComponent::showName, FileNameComponent::dateTime}));

    RecordButton& button = *app.window->mainView()->recordButton();
    const QString undelayed = record(app, button, 3s);
    ASSERT_FALSE(undelayed.isEmpty());

    // 40 ms typed into the delay correction.
    // The capture page is built afresh when shown again.
    ASSERT_TRUE(openRecordingItem(settings, SettingsRecordingItem::capture));
    QLineEdit& delay = *recordingDetail(settings).capturePage()->audioSection()->delayCorrection()->field();
    test::retype(delay, QStringLiteral("0.04"));
    QTest::keyClick(&delay, Qt::Key_Return);
    ASSERT_DOUBLE_EQ(app.coordinator.deviceSettings()->audioOffset(), 0.04);
    const QString delayed = record(app, button, 3s);
    ASSERT_FALSE(delayed.isEmpty());

    const QRegularExpression name(QRegularExpression::escape(show) +
                                  QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}) \\d{2}-\\d{2}-\\d{2}\\.mov"));
    const Movie before = read(undelayed);
    const Movie after = read(delayed);
    for (const auto& [path, movie] : {std::pair{undelayed, &before}, std::pair{delayed, &after}}) {
        SCOPED_TRACE(path.toStdString());
        const auto match = name.match(QFileInfo(path).fileName());
        ASSERT_TRUE(match.hasMatch()) << QFileInfo(path).fileName().toStdString();
        EXPECT_LE(std::abs(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                               .daysTo(QDate::currentDate())),
                  1);
        EXPECT_EQ(movie->videoStream, "prores,1920,1080,25/1");
        ASSERT_EQ(movie->channels, 2);
        ASSERT_EQ(movie->rate, soundRate);
        ASSERT_TRUE(movie->secondStart) << "no pictures";
        // Every picture tells the same start, within a fraction of a picture.
        EXPECT_LT(movie->startSpread, 0.02);
        ASSERT_EQ(movie->clicks.size(), 2u);
        ASSERT_FALSE(movie->clicks[0].empty());
        ASSERT_FALSE(movie->clicks[1].empty());
        // Track 2 holds the source's first channel: its clicks come a
        // quarter of a second before those of track 1.
        const double lead = std::fmod(movie->clicks[0].front() - movie->clicks[1].front() + 10, 1.0);
        EXPECT_NEAR(lead, 0.25, 0.0005) << "track 1 should hold the source's second channel";
    }
    // The same clicks against the same pictures, 40 ms later.
    const double shift =
        std::fmod(afterFlash(after, after.clicks[1].front()) - afterFlash(before, before.clicks[1].front()) + 1.5, 1.0) -
        0.5;
    EXPECT_NEAR(shift, 0.040, 0.001);
    std::cout << "second starts " << before.secondStart.value_or(-1) << " and " << after.secondStart.value_or(-1)
              << "; clicks " << before.clicks[1].front() << " and " << after.clicks[1].front() << "\n";
    std::cout << "the clicks moved " << shift * 1000 << " ms against the pictures\n";
    for (const auto* movie : {&before, &after}) {
        double gap = 0;
        for (std::size_t i = 2; i < movie->pictures.size(); ++i)
            gap = std::max(gap, movie->pictures[i] - movie->pictures[i - 1]);
        std::cout << movie->pictures.size() << " pictures, the longest gap between two " << gap * 1000 << " ms\n";
    }
    app.quit();
}

} // namespace
} // namespace recording_setup_run_test
} // namespace kestrin
