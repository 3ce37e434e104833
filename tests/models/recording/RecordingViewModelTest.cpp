#include "models/recording/RecordingViewModel.h"

#include "models/recording/Recording.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingSettingsDocument.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>

#include <chrono>
#include <list>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

MediaTime seconds(std::int64_t value, std::int32_t timescale) { return {value, timescale}; }
FrameRateRange range(MediaTime min, MediaTime max, std::optional<bool> preferred = std::nullopt) {
    return {min, max, preferred};
}

DiscoveredVideoDevice videoEntry(CaptureFramework framework, const QString& id, const QString& name) {
    DiscoveredVideoDevice entry;
    entry.device = {framework, id, false, {}};
    entry.name = name;
    return entry;
}

DiscoveredAudioDevice audioEntry(CaptureFramework framework, const QString& id, const QString& name) {
    DiscoveredAudioDevice entry;
    entry.device = {framework, id, false, {}};
    entry.name = name;
    return entry;
}

QStringList names(const std::vector<DiscoveredVideoDevice>& list) {
    QStringList out;
    for (const auto& entry : list) out << entry.name;
    return out;
}

// The document the delayed applies write to; it keeps every write.
struct RecordedDocument : RecordingSettingsDocument {
    Recording stored;
    std::vector<Recording> writes;
    const Recording& recording() const override { return stored; }
    void setRecording(Recording recording) override {
        stored = recording;
        writes.push_back(std::move(recording));
    }
    std::vector<VideoFormat> videoApplications;
    std::vector<std::optional<AudioFormat>> audioApplications;
    void applyRecordingVideoChange(const VideoFormat& format) override { videoApplications.push_back(format); }
    void applyRecordingAudioChange(const std::optional<AudioFormat>& format) override {
        audioApplications.push_back(format);
    }
    int saves = 0;
    void scheduleSave() override { ++saves; }
};

// Counts the notices of one signal and the animation each came with.
struct Notices {
    int count = 0;
    std::vector<std::optional<ViewAnimation>> animations;
};

class RecordingViewModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_.videoCaptureDevice = {CaptureFramework::avFoundation, QStringLiteral("cam"), false, {}};
        config_.audioCaptureDevice = {CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}};
        config_.videoSelectedResolution = Resolution(1920, 1080);
        view_ = std::make_unique<RecordingViewModel>(config_);
        view_->setRecordingSettingsDocument(&document_);
    }

    template <class Signal>
    Notices& watch(Signal signal) {
        auto& notices = notices_.emplace_back();
        QObject::connect(view_.get(), signal, [this, &notices] {
            ++notices.count;
            notices.animations.push_back(view_->currentAnimation());
        });
        return notices;
    }

    // A camera offering 1920 x 1080 at 23.976-30 fps (preferred) and at 60 fps.
    DiscoveredVideoDevice camera() const {
        auto entry = videoEntry(CaptureFramework::avFoundation, QStringLiteral("cam"), QStringLiteral("Camera"));
        entry.resolutions = std::vector<VideoDimensions>{{1920, 1080}, {1280, 720}};
        entry.formats = std::vector<VideoDeviceFormat>{
            {{1920, 1080}, {range(seconds(1, 30), seconds(1001, 24000), true), range(seconds(1, 60), seconds(1, 60))}, true},
            {{1280, 720}, {range(seconds(1, 30), seconds(1, 30), true)}, true},
        };
        return entry;
    }

    // A microphone offering 44.1 kHz (16-bit int), 48 kHz (24-bit int, the
    // preferred one for AAC) and 96 kHz (32-bit int).
    DiscoveredAudioDevice microphone() const {
        auto entry = audioEntry(CaptureFramework::avFoundation, QStringLiteral("mic"), QStringLiteral("Microphone"));
        entry.sampleRates = std::vector<SampleRate>{{44100}, {48000}, {96000}};
        entry.formats = std::vector<AudioDeviceFormat>{
            {{44100}, {16, false}, {}},
            {{48000}, {24, false}, {RecordingAudioCodec::aac}},
            {{96000}, {32, false}, {RecordingAudioCodec::linearPCM}},
        };
        return entry;
    }

    RecordingModelConfig config_;
    RecordedDocument document_;
    std::unique_ptr<RecordingViewModel> view_;
    std::list<Notices> notices_;
};

// ---- The class as a whole ----

TEST_F(RecordingViewModelTest, StartsFromTheRecordAndTheTableValues) {
    EXPECT_EQ(view_->videoSelectedFrameRateRange().minDuration, seconds(1000000, 24000000));
    EXPECT_EQ(view_->videoSelectedFrameRateRange().maxDuration, seconds(1, 24));
    EXPECT_FALSE(view_->videoSelectedFrameRateRange().isPreferred.has_value());
    EXPECT_EQ(view_->videoSelectedNumerator(), 1);
    EXPECT_EQ(view_->videoSelectedDenominator(), 1);
    EXPECT_FALSE(view_->statusMessage().has_value());
    EXPECT_EQ(view_->recordingButtonState(), RecordButtonState::stopped);
    EXPECT_TRUE(view_->videoCaptureDevicesList().empty());
    EXPECT_TRUE(view_->audioCaptureDevicesList().empty());
    EXPECT_EQ(view_->videoCaptureDevice(), config_.videoCaptureDevice);
    EXPECT_EQ(view_->audioCaptureDevice(), config_.audioCaptureDevice);
    EXPECT_EQ(view_->videoSelectedResolution(), Resolution(1920, 1080));
    EXPECT_EQ(view_->audioSelectedSampleRate(), SampleRate{0});
    EXPECT_EQ(view_->audioSelectedBitDepth(), (BitDepth{0, false}));
    EXPECT_FALSE(view_->isAudioSelectedSampleRateSupported());
    EXPECT_FALSE(view_->isAudioSelectedFormatSupported());
    EXPECT_FALSE(view_->isVideoSelectedResolutionSupported());
    EXPECT_FALSE(view_->recordingTimer().currentTime().has_value());
    EXPECT_EQ(view_->cameraPreview().status(), CameraPreview::Status::stopped);
    EXPECT_FALSE(view_->cameraPreview().image().has_value());
}

TEST_F(RecordingViewModelTest, RecordButtonTitlesAndSilentEqualWrites) {
    const std::pair<RecordButtonState, const char*> titles[] = {
        {RecordButtonState::stopped, "COMMON_RECORDING_RECORD_START_BUTTON_TITLE"},
        {RecordButtonState::starting, "COMMON_RECORDING_RECORD_STARTING_BUTTON_TITLE"},
        {RecordButtonState::started, "COMMON_RECORDING_RECORD_STOP_BUTTON_TITLE"},
        {RecordButtonState::stopping, "COMMON_RECORDING_RECORD_STOPPING_BUTTON_TITLE"},
    };
    for (const auto& [state, key] : titles) EXPECT_EQ(title(state).key, key);

    auto& button = watch(&RecordingViewModel::recordingButtonStateChanged);
    view_->setRecordingButtonState(RecordButtonState::stopped);
    view_->setRecordingButtonState(RecordButtonState::starting);
    view_->setRecordingButtonState(RecordButtonState::starting);
    EXPECT_EQ(button.count, 1);
}

TEST_F(RecordingViewModelTest, EqualWritesAreSilentButListsAndActiveEntriesAlwaysNotify) {
    auto& resolution = watch(&RecordingViewModel::videoSelectedResolutionChanged);
    auto& frameRate = watch(&RecordingViewModel::activeVideoCaptureFrameRateChanged);
    auto& list = watch(&RecordingViewModel::videoCaptureDevicesListChanged);
    auto& active = watch(&RecordingViewModel::activeAudioCaptureDeviceChanged);

    view_->setVideoSelectedResolution(Resolution(1920, 1080));
    // 1/24 s and 1000/24000 s are the same time.
    const FrameRate rate{range(seconds(1, 24), seconds(1, 24)), seconds(1, 24), seconds(1, 24)};
    FrameRate sameRate{range(seconds(1000, 24000), seconds(1000, 24000), true), seconds(1000, 24000),
                       seconds(1000, 24000)};
    view_->setActiveVideoCaptureFrameRate(rate);
    view_->setActiveVideoCaptureFrameRate(sameRate);
    view_->setVideoCaptureDevicesList({});
    view_->setVideoCaptureDevicesList({});
    view_->refreshActiveAudioCaptureDevice(config_.audioCaptureDevice);
    view_->refreshActiveAudioCaptureDevice(config_.audioCaptureDevice);

    EXPECT_EQ(resolution.count, 0);
    EXPECT_EQ(frameRate.count, 1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(active.count, 2);
}

// ---- Status message ----

TEST_F(RecordingViewModelTest, StatusMessageStaysUntilTwoSecondsAfterTheLastCall) {
    auto& status = watch(&RecordingViewModel::statusMessageChanged);
    const auto snapshot = LocalizedStringResource::plain("RECORDING_STATUS_SNAPSHOT_SAVED");
    const auto cuePhoto = LocalizedStringResource::plain("RECORDING_STATUS_CUE_PHOTO_SAVED");
    QElapsedTimer clock;
    clock.start();

    view_->showStatusMessage(snapshot);
    test::spinFor(500ms);
    view_->showStatusMessage(snapshot); // the same again: no notice
    test::spinFor(500ms);
    view_->showStatusMessage(cuePhoto); // replaces it at once
    const qint64 lastCall = clock.elapsed();
    ASSERT_EQ(view_->statusMessage(), cuePhoto);

    // 2 s after the first call the newer one is still shown.
    test::spinFor(1200ms);
    EXPECT_EQ(view_->statusMessage(), cuePhoto);
    ASSERT_TRUE(test::spinUntil([&] { return !view_->statusMessage(); }, 3000ms));
    EXPECT_GE(clock.elapsed() - lastCall, 1950);

    const std::optional<ViewAnimation> linear = ViewAnimation{ViewAnimation::Curve::linear, 100ms};
    // Fade in, a plain replacement, fade out.
    EXPECT_EQ(status.animations, (std::vector<std::optional<ViewAnimation>>{linear, std::nullopt, linear}));
    // Clearing with nothing shown does nothing.
    view_->clearStatusMessage();
    EXPECT_EQ(status.count, 3);
}

// ---- Changes in progress ----

struct ProgressSide {
    const char* name;
    bool (RecordingViewModel::*flag)() const;
    void (RecordingViewModel::*mark)();
    void (RecordingViewModel::*finish)(std::function<void()>);
    void (RecordingViewModel::*signal)();
    void (RecordingViewModel::*begin)();
};

const ProgressSide progressSides[] = {
    {"video", &RecordingViewModel::videoChangesInProgress, &RecordingViewModel::markVideoChangesInProgress,
     &RecordingViewModel::finishVideoChanges, &RecordingViewModel::videoChangesInProgressChanged,
     &RecordingViewModel::beginVideoChanges},
    {"audio", &RecordingViewModel::audioChangesInProgress, &RecordingViewModel::markAudioChangesInProgress,
     &RecordingViewModel::finishAudioChanges, &RecordingViewModel::audioChangesInProgressChanged,
     &RecordingViewModel::beginAudioChanges},
};

TEST_F(RecordingViewModelTest, FinishingChangesClearsTheFlag300MillisecondsLater) {
    for (const auto& side : progressSides) {
        SCOPED_TRACE(side.name);
        auto& notices = watch(side.signal);
        bool done = false;
        ((*view_).*side.finish)([&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; }, 2000ms));
        EXPECT_EQ(notices.count, 0); // already clear: stays clear, silently

        ((*view_).*side.mark)();
        ((*view_).*side.mark)();
        EXPECT_EQ(notices.count, 1);
        done = false;
        QElapsedTimer clock;
        clock.start();
        ((*view_).*side.finish)([&] { done = true; });
        test::spinFor(150ms);
        EXPECT_TRUE(((*view_).*side.flag)());
        ASSERT_TRUE(test::spinUntil([&] { return done; }, 2000ms));
        EXPECT_GE(clock.elapsed(), 295);
        EXPECT_FALSE(((*view_).*side.flag)());
        EXPECT_EQ(notices.count, 2);
    }
}

TEST_F(RecordingViewModelTest, AnEarlierChangesFinishLeavesTheFlagOfANewerChangeRaised) {
    for (const auto& side : progressSides) {
        SCOPED_TRACE(side.name);
        ((*view_).*side.mark)();
        bool firstDone = false;
        ((*view_).*side.finish)([&] { firstDone = true; });
        test::spinFor(100ms);
        // A newer change begins while the first one's timer runs; the flag is still up.
        ((*view_).*side.begin)();
        ASSERT_TRUE(test::spinUntil([&] { return firstDone; }, 2000ms));
        EXPECT_TRUE(((*view_).*side.flag)()) << "the earlier timer lowered the newer change's flag";

        bool secondDone = false;
        QElapsedTimer clock;
        clock.start();
        ((*view_).*side.finish)([&] { secondDone = true; });
        ASSERT_TRUE(test::spinUntil([&] { return secondDone; }, 2000ms));
        EXPECT_GE(clock.elapsed(), 295);
        EXPECT_FALSE(((*view_).*side.flag)());
    }
}

// ---- Video device and format selection ----

TEST_F(RecordingViewModelTest, DeviceListsMergeByFrameworkAndSortByNameIgnoringCase) {
    view_->updateVideoCaptureDevices({videoEntry(CaptureFramework::avFoundation, "1", "Zoom Cam"),
                                      videoEntry(CaptureFramework::avFoundation, "2", "bCam"),
                                      videoEntry(CaptureFramework::avFoundation, "3", "acam")},
                                     CaptureFramework::avFoundation);
    EXPECT_EQ(names(view_->videoCaptureDevicesList()), (QStringList{"acam", "bCam", "Zoom Cam"}));

    // Equal names keep their order: the earlier framework's entry first.
    view_->updateVideoCaptureDevices({videoEntry(CaptureFramework::ndi, "n1", "ACAM"),
                                      videoEntry(CaptureFramework::ndi, "n2", "Studio")},
                                     CaptureFramework::ndi);
    EXPECT_EQ(names(view_->videoCaptureDevicesList()), (QStringList{"acam", "ACAM", "bCam", "Studio", "Zoom Cam"}));

    // A new list of one framework replaces only its entries.
    view_->updateVideoCaptureDevices({videoEntry(CaptureFramework::avFoundation, "4", "Desk")},
                                     CaptureFramework::avFoundation);
    EXPECT_EQ(names(view_->videoCaptureDevicesList()), (QStringList{"ACAM", "Desk", "Studio"}));
}

TEST_F(RecordingViewModelTest, LosingTheSelectedSourcesFrameworkClearsTheActiveEntry) {
    view_->setVideoCaptureDevice({CaptureFramework::ndi, QStringLiteral("n1"), false, {}});
    auto ndi = camera();
    ndi.device = {CaptureFramework::ndi, QStringLiteral("n1"), false, {}};
    view_->updateVideoCaptureDevices({ndi}, CaptureFramework::ndi);
    view_->updateVideoCaptureDevices({camera()}, CaptureFramework::avFoundation);
    view_->setVideoSelectedFrameRateRange(range(seconds(1, 30), seconds(1001, 24000)));
    ASSERT_TRUE(view_->activeVideoCaptureDevice().has_value());
    ASSERT_TRUE(view_->isVideoSelectedResolutionSupported());
    ASSERT_TRUE(view_->isVideoSelectedFrameRateSupported());

    view_->updateVideoCaptureDevices({}, CaptureFramework::ndi);

    EXPECT_EQ(names(view_->videoCaptureDevicesList()), QStringList{"Camera"});
    EXPECT_FALSE(view_->activeVideoCaptureDevice().has_value());
    EXPECT_FALSE(view_->isVideoSelectedResolutionSupported());
    EXPECT_FALSE(view_->isVideoSelectedFrameRateSupported());
}

TEST_F(RecordingViewModelTest, UpdatingTheActiveSourcesRecordLeavesTheActiveCopyUntilTheNextRefresh) {
    view_->updateVideoCaptureDevices({camera()}, CaptureFramework::avFoundation);
    auto& list = watch(&RecordingViewModel::videoCaptureDevicesListChanged);
    const VideoCaptureDevice withConnection{CaptureFramework::avFoundation, QStringLiteral("cam"), true,
                                            {QStringLiteral("HDMI")}};

    view_->setActiveVideoCaptureDevice(withConnection);
    view_->setActiveVideoCaptureDevice({CaptureFramework::ndi, QStringLiteral("cam"), false, {}}); // not listed

    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(view_->videoCaptureDevicesList().front().device, withConnection);
    EXPECT_FALSE(view_->activeVideoCaptureDevice()->device.hasOptions);
    view_->refreshActiveVideoCaptureDevice(CaptureFramework::avFoundation, QStringLiteral("cam"));
    EXPECT_EQ(view_->activeVideoCaptureDevice()->device, withConnection);
}

TEST_F(RecordingViewModelTest, FrameRateAndIntervalTexts) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        std::int64_t numerator, denominator;
        const char* rate;
        const char* interval;
    };
    const Case cases[] = {
        {30000, 1001, "29.97", "0.0334"},
        {25, 1, "25", "0.04"},
        // The locale's decimal form, grouped.
        {1000, 1, "1,000", "0.001"},
        {1, 1000, "0", "1,000"},
        {0, 1, "0", "unknown"},
        {30, 0, "unknown", "unknown"},
    };
    for (const auto& c : cases) {
        view_->setVideoSelectedNumerator(c.numerator);
        view_->setVideoSelectedDenominator(c.denominator);
        EXPECT_EQ(view_->videoSelectedFrameRateText(), QString::fromLatin1(c.rate)) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(view_->videoSelectedFrameIntervalText(), QString::fromLatin1(c.interval))
            << c.numerator << "/" << c.denominator;
    }
    QLocale::setDefault(saved);
}

TEST_F(RecordingViewModelTest, SelectedFrameRateSupport) {
    view_->updateVideoCaptureDevices({camera()}, CaptureFramework::avFoundation);
    const auto offered = range(seconds(1, 30), seconds(1001, 24000));
    struct Case {
        const char* name;
        Resolution resolution;
        FrameRateRange range;
        std::int64_t numerator, denominator;
        bool supported;
    };
    const Case cases[] = {
        {"29.97 within 23.976-30", {1920, 1080}, offered, 30000, 1001, true},
        {"both ends included", {1920, 1080}, offered, 24000, 1001, true},
        {"top end in another timescale", {1920, 1080}, offered, 30000, 1000, true},
        {"faster than the range", {1920, 1080}, offered, 60, 1, false},
        {"slower than the range", {1920, 1080}, offered, 20, 1, false},
        {"range not offered", {1920, 1080}, range(seconds(1, 50), seconds(1, 25)), 30, 1, false},
        {"range offered at another size only", {1280, 720}, offered, 30, 1, false},
        {"zero numerator", {1920, 1080}, offered, 0, 1, false},
        {"zero denominator", {1920, 1080}, offered, 30, 0, false},
        {"negative", {1920, 1080}, offered, -30, -1, false},
        {"numerator beyond 32 bits", {1920, 1080}, offered, 4294967296LL * 30, 4294967296LL, false},
        {"size with no formats", {640, 480}, offered, 30, 1, false},
    };
    for (const auto& c : cases) {
        view_->setVideoSelectedResolution(c.resolution);
        view_->setVideoSelectedFrameRateRange(c.range);
        view_->setVideoSelectedNumerator(c.numerator);
        view_->setVideoSelectedDenominator(c.denominator);
        EXPECT_EQ(view_->isVideoSelectedFrameRateSupported(), c.supported) << c.name;
    }
    view_->setVideoSelectedResolution({1280, 720});
    EXPECT_TRUE(view_->isVideoSelectedResolutionSupported());
    view_->setVideoSelectedResolution({640, 480});
    EXPECT_FALSE(view_->isVideoSelectedResolutionSupported());
}

TEST_F(RecordingViewModelTest, SelectingARangeSelectsItsFastestRate) {
    struct Case {
        MediaTime minDuration;
        std::int64_t numerator, denominator;
    };
    const Case cases[] = {{seconds(1, 30), 30, 1}, {seconds(1000, 30000), 30000, 1000}, {seconds(1001, 30000), 30000, 1001}};
    for (const auto& c : cases) {
        view_->setVideoSelectedFrameRateRange(range(c.minDuration, seconds(1, 1)));
        EXPECT_EQ(view_->videoSelectedNumerator(), c.numerator);
        EXPECT_EQ(view_->videoSelectedDenominator(), c.denominator);
    }
    // Selecting the same range again discards typed numbers, without a range notice.
    auto& rangeNotices = watch(&RecordingViewModel::videoSelectedFrameRateRangeChanged);
    view_->setVideoSelectedFrameRateRange(range(seconds(1, 30), seconds(1, 1)));
    view_->setVideoSelectedNumerator(25);
    view_->setVideoSelectedFrameRateRange(range(seconds(1, 30), seconds(1, 1)));
    EXPECT_EQ(view_->videoSelectedNumerator(), 30);
    EXPECT_EQ(view_->videoSelectedDenominator(), 1);
    EXPECT_EQ(rangeNotices.count, 1);
}

TEST_F(RecordingViewModelTest, LoadingVideoSelections) {
    const auto oneToThirty = range(seconds(1, 30), seconds(1, 1));
    struct Case {
        const char* name;
        bool listed;
        std::optional<RecordingFrameRate> stored;
        FrameRateRange range;
        std::int64_t numerator, denominator;
    };
    const auto preferred = range(seconds(1, 30), seconds(1001, 24000));
    const Case cases[] = {
        {"stored rate kept over the range's fastest", true, RecordingFrameRate{oneToThirty, 25, 1}, oneToThirty, 25, 1},
        {"no stored rate: the preferred range at full speed", true, std::nullopt, preferred, 30, 1},
        {"no active entry: unchanged", false, RecordingFrameRate{oneToThirty, 25, 1},
         range(seconds(1000000, 24000000), seconds(1000000, 24000000)), 1, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.listed) view_->updateVideoCaptureDevices({camera()}, CaptureFramework::avFoundation);
        Recording recording;
        recording.frameRate = c.stored;
        view_->loadVideoSelections(recording);
        EXPECT_EQ(view_->videoSelectedFrameRateRange(), c.range) << c.name;
        EXPECT_EQ(view_->videoSelectedNumerator(), c.numerator) << c.name;
        EXPECT_EQ(view_->videoSelectedDenominator(), c.denominator) << c.name;
    }
}

TEST_F(RecordingViewModelTest, DeliveredResolutionIsSelectedTurnedForAQuarterTurnOrientation) {
    struct Case {
        int orientation;
        Resolution selected;
    };
    const Case cases[] = {{1, {1920, 1080}}, {6, {1080, 1920}}, {5, {1080, 1920}}, {8, {1080, 1920}}, {3, {1920, 1080}}};
    for (const auto& c : cases) {
        RecordingModelConfig config;
        config.videoSelectedResolution = Resolution(640, 480);
        RecordingModel model(config);
        model.deviceApplication().setCaptureDeviceCaptureOrientation(c.orientation);
        model.screenMirror().setActiveVideoCaptureResolution(Resolution(1920, 1080));
        EXPECT_EQ(model.view().activeVideoCaptureResolution(), Resolution(1920, 1080)) << c.orientation;
        EXPECT_EQ(model.view().videoSelectedResolution(), c.selected) << c.orientation;
        // A resolution that goes away leaves the selection alone.
        model.screenMirror().setActiveVideoCaptureResolution(std::nullopt);
        EXPECT_FALSE(model.view().activeVideoCaptureResolution().has_value());
        EXPECT_EQ(model.view().videoSelectedResolution(), c.selected) << c.orientation;
    }
}

TEST_F(RecordingViewModelTest, ApplyingVideoFormatsReachesTheDocumentAfterTheirDelays) {
    document_.stored.resolution = {1920, 1080};
    document_.stored.frameRate = RecordingFrameRate{range(seconds(1, 30), seconds(1, 30)), 30, 1};
    Recording shown = document_.stored;

    // The resolution already stored: nothing happens.
    view_->applyVideoSelectedResolution(shown);
    EXPECT_FALSE(view_->videoChangesInProgress());

    auto& progress = watch(&RecordingViewModel::videoChangesInProgressChanged);
    const auto chosen = range(seconds(1, 30), seconds(1001, 24000));
    view_->setVideoSelectedFrameRateRange(chosen);
    view_->setVideoSelectedNumerator(30000);
    view_->setVideoSelectedDenominator(1001);
    QElapsedTimer clock;
    clock.start();
    view_->applyVideoSelectedFrameRate(shown);
    // Taken at the call: later edits do not reach this apply.
    view_->setVideoSelectedNumerator(25);
    view_->setVideoSelectedResolution({1280, 720});
    view_->applyVideoSelectedResolution(shown);

    test::spinFor(120ms);
    EXPECT_TRUE(document_.writes.empty());
    ASSERT_TRUE(test::spinUntil([&] { return document_.writes.size() == 2; }, 2000ms));
    EXPECT_GE(clock.elapsed(), 245);

    // The rate first (200 ms): its range and fraction at the old resolution.
    const auto& rate = document_.writes[0];
    EXPECT_EQ(rate.resolution, (VideoDimensions{1920, 1080}));
    ASSERT_TRUE(rate.frameRate.has_value());
    EXPECT_EQ(rate.frameRate->range, chosen);
    EXPECT_EQ(rate.frameRate->numerator, 30000);
    EXPECT_EQ(rate.frameRate->denominator, 1001);
    // Then the resolution (250 ms), which drops the chosen rate.
    EXPECT_EQ(document_.writes[1].resolution, (VideoDimensions{1280, 720}));
    EXPECT_FALSE(document_.writes[1].frameRate.has_value());
    // Marked once, eased in; clearing is the recording model's business.
    EXPECT_EQ(progress.animations,
              (std::vector<std::optional<ViewAnimation>>{ViewAnimation{ViewAnimation::Curve::easeIn, 200ms}}));
    EXPECT_TRUE(view_->videoChangesInProgress());
}

TEST_F(RecordingViewModelTest, AFractionNoFrameDurationHoldsIsNotApplied) {
    view_->setVideoSelectedNumerator(4294967296LL);
    view_->applyVideoSelectedFrameRate(document_.stored);
    view_->setVideoSelectedNumerator(0);
    view_->applyVideoSelectedFrameRate(document_.stored);
    test::spinFor(400ms);
    EXPECT_TRUE(document_.writes.empty());
    EXPECT_FALSE(view_->videoChangesInProgress());
}

TEST_F(RecordingViewModelTest, ADocumentGoneBeforeTheDelaySkipsTheWrite) {
    view_->setVideoSelectedResolution({1280, 720});
    view_->applyVideoSelectedResolution(document_.stored);
    view_->applyAudioSelectedFormat(document_.stored);
    view_->setRecordingSettingsDocument(nullptr);
    test::spinFor(400ms);
    EXPECT_TRUE(document_.writes.empty());
}

// ---- Audio device and format selection ----

TEST_F(RecordingViewModelTest, ObservedChannelCountsByDeviceKey) {
    auto& counts = watch(&RecordingViewModel::observedAudioChannelCountsChanged);
    const AudioCaptureDevice ndi{CaptureFramework::ndi, QStringLiteral("X"), false, {}};
    const AudioCaptureDevice mic{CaptureFramework::avFoundation, QStringLiteral("BuiltInMic"), false, {}};

    view_->setObservedAudioChannelCount(2, ndi);
    view_->setObservedAudioChannelCount(2, ndi);
    view_->setObservedAudioChannelCount(1, mic);
    EXPECT_EQ(view_->observedAudioChannelCounts(),
              (RecordingViewModel::ChannelCounts{{QStringLiteral("3:X"), 2}, {QStringLiteral("1:BuiltInMic"), 1}}));
    EXPECT_EQ(view_->observedAudioChannelCount(ndi), 2);
    view_->setObservedAudioChannelCount(std::nullopt, ndi);

    EXPECT_FALSE(view_->observedAudioChannelCount(ndi).has_value());
    EXPECT_EQ(view_->observedAudioChannelCount(mic), 1);
    EXPECT_EQ(counts.count, 4);
}

TEST_F(RecordingViewModelTest, DeliveredAudioFormatBecomesTheSelection) {
    auto& active = watch(&RecordingViewModel::activeAudioCaptureSampleRateChanged);
    view_->setActiveAudioCaptureSampleRate(SampleRate{44100});
    view_->setActiveAudioCaptureBitDepth(BitDepth{24, false});
    EXPECT_EQ(view_->audioSelectedSampleRate(), SampleRate{44100});
    EXPECT_EQ(view_->audioSelectedBitDepth(), (BitDepth{24, false}));

    view_->setActiveAudioCaptureSampleRate(std::nullopt);
    view_->setActiveAudioCaptureBitDepth(std::nullopt);
    EXPECT_FALSE(view_->activeAudioCaptureSampleRate().has_value());
    EXPECT_EQ(view_->audioSelectedSampleRate(), SampleRate{44100});
    EXPECT_EQ(view_->audioSelectedBitDepth(), (BitDepth{24, false}));
    EXPECT_EQ(active.count, 2);
}

TEST_F(RecordingViewModelTest, LoadingAudioSelections) {
    struct Case {
        const char* name;
        bool listed;
        std::optional<RecordingAudioFormat> stored;
        std::optional<SampleRate> deliveredRate;
        std::optional<BitDepth> deliveredDepth;
        RecordingAudioCodec codec;
        SampleRate rate;
        BitDepth depth;
    };
    const Case cases[] = {
        {"stored format over the delivered one", true, RecordingAudioFormat{{48000}, {24, false}}, SampleRate{44100},
         BitDepth{16, false}, RecordingAudioCodec::aac, {48000}, {24, false}},
        {"delivered rate and depth", true, std::nullopt, SampleRate{44100}, BitDepth{16, false},
         RecordingAudioCodec::aac, {44100}, {16, false}},
        // The delivered rate is already the selection by then; the preferred format replaces it.
        {"no depth known yet: the codec's preferred format", true, std::nullopt, SampleRate{44100}, std::nullopt,
         RecordingAudioCodec::aac, {48000}, {24, false}},
        {"preferred format of the other codec", true, std::nullopt, std::nullopt, std::nullopt,
         RecordingAudioCodec::linearPCM, {96000}, {32, false}},
        {"no active entry: unchanged", false, RecordingAudioFormat{{48000}, {24, false}}, std::nullopt, std::nullopt,
         RecordingAudioCodec::aac, {0}, {0, false}},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.listed) view_->updateAudioCaptureDevices({microphone()}, CaptureFramework::avFoundation);
        view_->setActiveAudioCaptureSampleRate(c.deliveredRate);
        view_->setActiveAudioCaptureBitDepth(c.deliveredDepth);
        Recording recording;
        recording.audioFormat = c.stored;
        recording.audioCodec = c.codec;
        view_->loadAudioSelections(recording);
        EXPECT_EQ(view_->audioSelectedSampleRate(), c.rate) << c.name;
        EXPECT_EQ(view_->audioSelectedBitDepth(), c.depth) << c.name;
    }
}

TEST_F(RecordingViewModelTest, SelectedAudioFormatSupport) {
    view_->updateAudioCaptureDevices({microphone()}, CaptureFramework::avFoundation);
    struct Case {
        SampleRate rate;
        BitDepth depth;
        bool rateSupported, formatSupported;
    };
    const Case cases[] = {
        {{48000}, {24, false}, true, true},
        {{96000}, {32, false}, true, true},
        {{96000}, {32, true}, true, false}, // float where only integer is offered
        {{48000}, {16, false}, true, false},
        {{32000}, {16, false}, false, false},
    };
    for (const auto& c : cases) {
        view_->setAudioSelectedSampleRate(c.rate);
        view_->setAudioSelectedBitDepth(c.depth);
        EXPECT_EQ(view_->isAudioSelectedSampleRateSupported(), c.rateSupported) << c.rate.rawValue;
        EXPECT_EQ(view_->isAudioSelectedFormatSupported(), c.formatSupported) << c.rate.rawValue << " " << c.depth.depth;
    }
}

TEST_F(RecordingViewModelTest, AudioAppliesReachTheDocumentInCallOrder) {
    QElapsedTimer clock;
    clock.start();
    view_->setAudioSelectedSampleRate({44100});
    view_->setAudioSelectedBitDepth({16, false});
    view_->applyAudioSelectedFormat(document_.stored);
    EXPECT_TRUE(view_->audioChangesInProgress());
    test::spinFor(10ms);
    view_->setAudioSelectedSampleRate({48000});
    view_->setAudioSelectedBitDepth({24, false});
    view_->applyAudioSelectedFormat(document_.stored);
    EXPECT_TRUE(document_.writes.empty());

    ASSERT_TRUE(test::spinUntil([&] { return document_.writes.size() == 2; }, 2000ms));
    EXPECT_GE(clock.elapsed(), 60);
    EXPECT_EQ(document_.writes[0].audioFormat, (RecordingAudioFormat{{44100}, {16, false}}));
    EXPECT_EQ(document_.writes[1].audioFormat, (RecordingAudioFormat{{48000}, {24, false}}));
    EXPECT_EQ(document_.stored.audioFormat, (RecordingAudioFormat{{48000}, {24, false}}));
}

// The operator choosing again what is stored: it is saved as it is and the
// device is asked for it once more, without a write of a change.
TEST_F(RecordingViewModelTest, TheStoredChoiceAppliedAgainIsSavedAndAskedOfTheDevice) {
    const auto chosen = range(seconds(1, 30), seconds(1001, 24000));
    view_->setVideoSelectedFrameRateRange(chosen);
    view_->setVideoSelectedNumerator(30000);
    view_->setVideoSelectedDenominator(1001);
    view_->setAudioSelectedSampleRate({48000});
    view_->setAudioSelectedBitDepth({24, false});
    for (int round = 0; round < 2; ++round) {
        view_->applyVideoSelectedFrameRate(document_.stored);
        view_->applyAudioSelectedFormat(document_.stored);
        test::spinFor(300ms);
    }
    ASSERT_EQ(document_.writes.size(), 2u);
    // The writes save by themselves; the two choices made again save each.
    EXPECT_EQ(document_.saves, 2);
    const MediaTime ntsc = seconds(1001, 30000);
    ASSERT_EQ(document_.videoApplications.size(), 1u);
    EXPECT_EQ(document_.videoApplications[0], (VideoFormat{{1920, 1080}, FrameRate{chosen, ntsc, ntsc}}));
    EXPECT_EQ(document_.audioApplications,
              (std::vector<std::optional<AudioFormat>>{AudioFormat{SampleRate{48000}, BitDepth{24, false}}}));
}

// ---- Mirroring from the recording model ----

TEST_F(RecordingViewModelTest, RecordingModelMirrorsItsSelectionsIntoItsViewModel) {
    RecordingModel model;
    auto& view = model.view();
    view.updateAudioCaptureDevices({microphone()}, CaptureFramework::avFoundation);
    view.updateVideoCaptureDevices({camera()}, CaptureFramework::avFoundation);

    model.screenMirror().setDidObserveAudioChannels(true);
    EXPECT_TRUE(view.didObserveAudioChannels());
    model.screenMirror().setAudioCaptureDevice({CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}});
    model.screenMirror().setVideoCaptureDevice({CaptureFramework::avFoundation, QStringLiteral("cam"), false, {}});
    EXPECT_EQ(view.activeAudioCaptureDevice()->name, QStringLiteral("Microphone"));
    EXPECT_EQ(view.activeVideoCaptureDevice()->name, QStringLiteral("Camera"));
    // A new audio source has not had its channels looked at.
    EXPECT_FALSE(view.didObserveAudioChannels());

    model.screenMirror().setActiveAudioCaptureDeviceSampleRate(SampleRate{48000});
    model.screenMirror().setActiveAudioCaptureDeviceBitDepth(BitDepth{24, false});
    EXPECT_EQ(view.audioSelectedSampleRate(), SampleRate{48000});
    EXPECT_EQ(view.audioSelectedBitDepth(), (BitDepth{24, false}));

    // From another thread, on the main thread.
    const AudioCaptureDevice mic{CaptureFramework::avFoundation, QStringLiteral("mic"), false, {}};
    std::thread([&] { model.screenMirror().observeAudioChannelCount(2, mic); }).join();
    ASSERT_TRUE(test::spinUntil([&] { return view.observedAudioChannelCount(mic) == 2; }, 2000ms));

    // The model's button, timer and preview are the view model's.
    int buttonNotices = 0;
    QObject::connect(&model, &RecordingModel::recordButtonStateChanged, [&] { ++buttonNotices; });
    view.setRecordingButtonState(RecordButtonState::starting);
    EXPECT_EQ(model.recordButtonState(), RecordButtonState::starting);
    EXPECT_EQ(buttonNotices, 1);
}

} // namespace
} // namespace kestrin
