// The audio channel views of the running application, over the test sound
// server: two channels swapped in the settings page's channel editor and a
// delay typed into its delay correction reach the recorded movie, and the
// meters of a sixteen-channel source follow a tone fed on each channel in turn.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "platform/SyntheticCamera.h"
#include "views/audio/AudioChannelsSection.h"
#include "views/audio/AudioDelayCorrection.h"
#include "views/audio/AudioMeters.h"
#include "views/main/AudioMeterBar.h"
#include "views/recording/SettingsRecording.h"
#include "views/settings/SettingsHome.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/MovieSound.h"
#include "support/TestSoundServer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::numbersPerLine;

using test::GrantedAccess;

class AudioChannelsRecordingTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // Ten pictures a second: a shift of the sound against them is
        // measured within one picture's 100 ms.
        setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x240:rate=10,format=nv12", 1);
        ASSERT_FALSE(test::TestSoundServer::directory().empty()) << "the test sound server is not running";
    }
    void TearDown() override {
        window_.reset();
        scene_.reset();
        if (coordinator_) {
            coordinator_->stop(true);
            test::spinFor(50ms);
            coordinator_.reset();
        }
        unsetenv(SyntheticCamera::environmentVariable);
        DesktopHomeTest::TearDown();
    }
    void start(const QString& source) {
        settings_.setAudioCaptureDevice({CaptureFramework::avFoundation, source, false, {}});
        settings_.setAudioOffset(0);
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator_->setDeviceSettings(&settings_);
        auto* document = coordinator_->portableSettings();
        Recording recording = document->recording();
        recording.audioCodec = RecordingAudioCodec::linearPCM;
        recording.audioFormat.reset();
        document->setRecording(recording);
        coordinator_->start(false);
        model_ = coordinator_->recordingModel();
        model_->setStartupDelay(20ms);
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return model_->screenMirror().audioCaptureDevice().uniqueId == source &&
                       !model_->stateSnapshot().audioSwitching;
            },
            10s));
        // The operator's way there: the recording settings' capture page.
        scene_ = std::make_unique<SceneViewModel>(folder() / "navigation.json", nullptr);
        window_ = std::make_unique<SettingsHome>(*coordinator_, *scene_);
        scene_->setSettingsSidebarItem(SettingsRootItem::recording);
        scene_->setSettingsRecordingItem(SettingsRecordingItem::capture);
        window_->resize(1100, 800);
        window_->show();
    }
    SettingsRecordingAudioCapture* audioSection() const {
        auto* detail = qobject_cast<SettingsRecordingDetail*>(window_->pageViews(SettingsRootItem::recording).detail);
        auto* page = detail ? detail->capturePage() : nullptr;
        return page ? page->audioSection() : nullptr;
    }
    QString record() {
        auto& intake = model_->intake();
        if (!test::spinUntil([&] { return intake.hasCompositedFrame() && intake.audioInput() && model_->previewImage(); },
                             10s))
            return {};
        model_->toggleRecording(RecordActionSource::user);
        if (!test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::started; }, 10s)) return {};
        test::spinFor(2500ms);
        model_->toggleRecording(RecordActionSource::user);
        if (!test::spinUntil([&] { return model_->recordButtonState() == RecordButtonState::stopped; }, 20s)) return {};
        return model_->lastRecordingPath();
    }

    DeviceSettings settings_;
    std::unique_ptr<AppCoordinator> coordinator_;
    RecordingModel* model_ = nullptr;
    std::unique_ptr<SceneViewModel> scene_;
    std::unique_ptr<SettingsHome> window_;
};

// The movie as ffprobe and ffmpeg read it: the pictures' times and each
// sound track's clicks (samples above half scale, one time per click).
struct Movie {
    std::vector<double> pictures;
    double audioStart = 0;
    int rate = 0;
    std::vector<std::vector<double>> clicks;
};

Movie read(const QString& path, int channels) {
    Movie movie;
    const auto file = path.toStdString();
    movie.pictures = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                               "packet=pts_time", "-of", "csv=p=0", file})
                                 .output);
    std::sort(movie.pictures.begin(), movie.pictures.end());
    const auto audio = numbersPerLine(test::runProgram({"ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                                 "stream=sample_rate,start_time", "-of", "default=nw=1:nk=1", file})
                                   .output);
    if (audio.size() < 2) return movie;
    movie.rate = int(audio[0]);
    movie.audioStart = audio[1];
    movie.clicks = test::clickTimes(file, channels, movie.rate, movie.audioStart);
    return movie;
}

// Where a time falls between two pictures: 0 to 0.1 s past the last one.
double phase(const Movie& movie, double time) {
    // The first picture stands at the start, whenever it came; the others
    // keep their capture times.
    const double picture = movie.pictures.size() > 1 ? movie.pictures[1] : 0;
    const double p = std::fmod(time - picture, 0.1);
    return p < 0 ? p + 0.1 : p;
}

TEST_F(AudioChannelsRecordingTest, SwappedChannelsAndADelayTypedInTheSettingsReachTheMovie) {
    // The source's first channel clicks on every whole second, its second
    // channel a quarter of a second later.
    constexpr int rate = 44100;
    const auto click = [](std::int64_t frame, int channel) {
        const std::int64_t at = frame - (channel == 0 ? 0 : rate / 4);
        return at >= 0 && at % rate < 2 ? 0.9 : 0.0;
    };
    test::OwnPipeSource source("kestrin_channels_run", "s16le", rate, 2);
    ASSERT_TRUE(source.loaded()) << "the sound server did not load a pipe source";
    start(QString::fromStdString(source.name()));
    test::PacedPipeFeed feed(source.name(), 2, rate, click);
    ASSERT_TRUE(feed.isOpen());
    ASSERT_TRUE(test::spinUntil([&] { return audioSection() && audioSection()->channelsSection()->editor(); }, 5s));
    auto* section = audioSection()->channelsSection();
    auto* editor = section->editor();
    ASSERT_TRUE(test::spinUntil([&] { return model_->audioChannels().audioPreview().channels().size() == 2; }, 10s));
    editor->redrawNow();
    ASSERT_NE(editor->tile(1), nullptr);

    // Channel 2 dragged in front of channel 1.
    ASSERT_TRUE(editor->dragItems({1}));
    EXPECT_TRUE(editor->dropDelegate(0).performDrop(5));
    editor->dragSessionEnded();
    EXPECT_EQ(model_->audioChannels().audioChannelOrder(), (std::vector<int>{1, 0}));
    ASSERT_TRUE(test::spinUntil([&] { return model_->audioChannels().audioPreview().channels()[1]->outputIndex() == 0; }, 5s));

    const QString undelayed = record();
    ASSERT_FALSE(undelayed.isEmpty());

    auto* field = audioSection()->delayCorrection()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0.04"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_DOUBLE_EQ(settings_.audioOffset(), 0.04);
    const QString delayed = record();
    ASSERT_FALSE(delayed.isEmpty());

    const Movie before = read(undelayed, 2);
    const Movie after = read(delayed, 2);
    for (const Movie* movie : {&before, &after}) {
        ASSERT_EQ(movie->rate, rate);
        ASSERT_GE(movie->pictures.size(), 10u);
        ASSERT_EQ(movie->clicks.size(), 2u);
        ASSERT_FALSE(movie->clicks[0].empty());
        ASSERT_FALSE(movie->clicks[1].empty());
        // Track 2 carries the source's first channel: its clicks come a
        // quarter of a second before those of track 1.
        const double lead = std::fmod(movie->clicks[0].front() - movie->clicks[1].front() + 10, 1.0);
        EXPECT_NEAR(lead, 0.25, 0.0005) << "track 1 should hold the source's second channel";
    }
    // The same clicks against the same pictures, 40 ms later.
    const double shift = std::fmod(phase(after, after.clicks[1].front()) - phase(before, before.clicks[1].front()) + 0.1,
                                   0.1);
    EXPECT_NEAR(shift, 0.040, 0.001);
}

TEST_F(AudioChannelsRecordingTest, TheMetersOfSixteenChannelsFollowAToneOnEachInTurn) {
    // Named for this process, so that a rerun after a failed one finds the name free.
    const test::OwnPipeSource pipe("kestrin_48k_16ch", "s16le", 48000, 16);
    ASSERT_TRUE(pipe.loaded());
    std::atomic<int> active{-1};
    start(QString::fromStdString(pipe.name()));
    auto feed = std::make_unique<test::PacedPipeFeed>(pipe.name(), 16, 48000, [&](std::int64_t frame, int channel) {
        return channel == active.load() ? 0.5 * std::sin(2 * 3.141592653589793 * 1000.0 * double(frame) / 48000) : 0;
    });
    ASSERT_TRUE(feed->isOpen());
    ASSERT_TRUE(test::spinUntil([&] { return model_->audioChannels().audioPreview().channels().size() == 16; }, 10s));
    ASSERT_TRUE(test::spinUntil([&] { return audioSection() && audioSection()->channelsSection()->meters(); }, 5s));
    auto* meters = audioSection()->channelsSection()->meters();
    meters->redrawNow();
    ASSERT_EQ(meters->cells().size(), 16u);
    const auto level = [&](int cell) {
        return AudioMeterBar::snapshot(&meters->cells()[std::size_t(cell)]->channel(), hostClockNow().seconds()).current;
    };
    for (int channel = 0; channel < 16; ++channel) {
        SCOPED_TRACE(channel);
        active = channel;
        // A tone at half scale reads about -9 dB (RMS) or -6 dB (peak); silence well below -50 dB.
        EXPECT_TRUE(test::spinUntil(
            [&] {
                if (!(level(channel) > -15)) return false;
                for (int other = 0; other < 16; ++other) {
                    if (other != channel && !(level(other) < -40)) return false;
                }
                return true;
            },
            5s))
            << "the meter reads " << level(channel);
        // The bar itself shows it: green at its foot while the others stay empty.
        auto* bar = meters->cells()[std::size_t(channel)]->bar();
        const QImage picture = bar->grab().toImage();
        const QColor foot = picture.pixelColor(picture.width() / 2, picture.height() - 3);
        EXPECT_GT(foot.green(), 150) << "the bar of the sounding channel is drawn";
        EXPECT_LT(foot.red(), 150);
    }

    // The source stops delivering while the last channel sounds: its meter
    // falls to silence rather than keeping the last level.
    feed.reset();
    EXPECT_TRUE(test::spinUntil([&] { return !(level(15) > -40); }, 5s)) << "the meter reads " << level(15);
    auto* bar = meters->cells()[15]->bar();
    const QImage picture = bar->grab().toImage();
    const QColor quiet = picture.pixelColor(picture.width() / 2, picture.height() - 3);
    EXPECT_FALSE(quiet.green() > 150 && quiet.red() < 150) << "the bar of a source that went quiet is empty";
}

} // namespace
} // namespace kestrin
