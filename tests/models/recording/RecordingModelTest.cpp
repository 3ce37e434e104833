#include "models/recording/RecordingModel.h"

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingViewModel.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/PacedCaptureSource.h"
#include "support/TestCaptureSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <thread>

namespace kestrin {
namespace {

using test::TestCaptureSource;
using namespace std::chrono_literals;

nlohmann::json probe(const QString& path) {
    const auto result = test::runProgram({"ffprobe", "-v", "error", "-count_frames", "-show_streams", "-of", "json",
                                          path.toStdString()});
    if (result.exitCode != 0) return {};
    return nlohmann::json::parse(result.output, nullptr, false);
}

class RecordingModelTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        model_ = std::make_unique<RecordingModel>();
        model_->setActiveVideoFrameRate(std::pair{30, 1});
        QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events_.push_back(event.kind); });
    }
    void TearDown() override {
        model_.reset();
        DesktopHomeTest::TearDown();
    }
    QString desktop() const { return home_ + QStringLiteral("/Desktop"); }

    bool waitForButton(RecordButtonState state, std::chrono::milliseconds timeout = 5000ms) {
        return test::spinUntil([&] { return model_->recordButtonState() == state; }, timeout);
    }
    bool waitForFrames() {
        return test::spinUntil([&] { return model_->intake().hasCompositedFrame(); });
    }
    bool hasEvent(RecordingEvent::Kind kind) const {
        return std::find(events_.begin(), events_.end(), kind) != events_.end();
    }

    std::unique_ptr<RecordingModel> model_;
    std::vector<RecordingEvent::Kind> events_;
};

std::shared_ptr<const CompositionLayer> solidLayer(QRectF frame, QColor colour) {
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = QImage(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer->image.fill(colour);
    layer->frame = frame;
    return layer;
}

// One decoded picture of the file as RGB bytes.
QByteArray decodedFrame(const QString& path, int width, int height, double at) {
    const auto result = test::runProgram({"ffmpeg", "-v", "error", "-ss", std::to_string(at), "-i", path.toStdString(),
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    QByteArray bytes = QByteArray::fromStdString(result.output);
    return bytes.size() == width * height * 3 ? bytes : QByteArray();
}

TEST_F(RecordingModelTest, TheRecordingScreenFollowsARecordingFromStartToFinish) {
    Recording settings = model_->recordingSettings();
    settings.dimDisplay = true;
    model_->setRecordingSettings(settings);
    auto& view = model_->view();
    std::vector<RecordButtonState> buttons;
    QObject::connect(&view, &RecordingViewModel::recordingButtonStateChanged,
                     [&] { buttons.push_back(view.recordingButtonState()); });

    test::PacedCaptureSource source(*model_, 320, 240);
    ASSERT_TRUE(waitForFrames());
    // The composited picture is the screen's preview.
    ASSERT_TRUE(test::spinUntil([&] { return view.cameraPreview().image().has_value(); }));
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    EXPECT_TRUE(view.recording());
    EXPECT_TRUE(view.displayDimmed());
    ASSERT_TRUE(test::spinUntil([&] { return view.recordingTimer().currentTime().has_value(); }));
    EXPECT_EQ(view.recordingTimer().currentTime()->size(), 8); // HH:MM:SS

    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_FALSE(view.recording());
    EXPECT_FALSE(view.displayDimmed());
    EXPECT_FALSE(view.recordingTimer().currentTime().has_value());
    EXPECT_EQ(buttons, (std::vector<RecordButtonState>{RecordButtonState::starting, RecordButtonState::started,
                                                       RecordButtonState::stopping, RecordButtonState::stopped}));
}

TEST_F(RecordingModelTest, RecordsCompositedLayersWithSoundAndStopsCleanly) {
    const QUuid red = QUuid::createUuid(), blue = QUuid::createUuid();
    auto sink = model_->compositionLayerSink();
    sink->setCompositionHandlerOffsets({{red, 0}, {blue, 40}}, false);
    // Completions come back on the widget handlers' queue.
    std::atomic<int> completions{0};
    sink->updateCompositionLayer(solidLayer(QRectF(32, 32, 64, 48), Qt::red), red, [&completions] { ++completions; });
    // Blue is stacked above red and covers its right half.
    sink->updateCompositionLayer(solidLayer(QRectF(64, 32, 64, 48), Qt::blue), blue, {});
    sink->updateCompositionLayer(solidLayer(QRectF(0, 0, 8, 8), Qt::green), QUuid::createUuid(),
                                 [&completions] { completions += 100; });

    test::PacedCaptureSource source(*model_, 320, 240);
    ASSERT_TRUE(waitForFrames());
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().audioInput().has_value(); }));
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    EXPECT_TRUE(model_->stateSnapshot().recording);
    ASSERT_TRUE(test::spinUntil([&] { return !model_->recordingTimerText().isEmpty(); }));
    test::spinFor(1500ms);
    model_->toggleRecording(RecordActionSource::oscActions);
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopping);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_TRUE(model_->recordingTimerText().isEmpty());
    EXPECT_EQ(completions.load(), 1); // the unknown handler's layer was dropped without a completion
    EXPECT_TRUE(hasEvent(RecordingEvent::Kind::recordingStarted));
    EXPECT_TRUE(hasEvent(RecordingEvent::Kind::recordingStopped));

    const QString path = model_->lastRecordingPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(desktop()).absoluteFilePath());
    const auto info = probe(path);
    ASSERT_TRUE(info.contains("streams"));
    bool sawAudio = false;
    for (const auto& s : info["streams"]) {
        if (s["codec_type"] == "video") {
            EXPECT_EQ(s["codec_name"], "h264");
            EXPECT_EQ(s["width"], 320);
            EXPECT_GT(QByteArray::fromStdString(s["nb_read_frames"].get<std::string>()).toInt(), 30);
        } else if (s["codec_type"] == "audio") {
            sawAudio = true;
            EXPECT_EQ(s["sample_rate"], "48000");
            EXPECT_EQ(s["channels"], 2);
        }
    }
    EXPECT_TRUE(sawAudio);

    const QByteArray rgb = decodedFrame(path, 320, 240, 0.5);
    ASSERT_FALSE(rgb.isEmpty());
    auto pixel = [&](int x, int y) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(rgb.constData()) + (y * 320 + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto inRed = pixel(44, 56), inBlue = pixel(110, 56), outside = pixel(200, 150);
    EXPECT_GT(inRed[0], 200);
    EXPECT_LT(inRed[2], 60);
    EXPECT_GT(inBlue[2], 200);
    EXPECT_LT(inBlue[0], 60);
    EXPECT_NEAR(outside[0], outside[2], 12); // the grey picture shows through
    EXPECT_NEAR(outside[1], 128, 20);
}

// The show's "Audio channel layout" choice reaches the file: six channels
// without a layout are AAC 5.1 with it, and name no positions without it.
TEST_F(RecordingModelTest, TheChannelLayoutChoiceReachesTheFile) {
    struct Case {
        const char* name;
        bool assign;
        RecordingAudioCodec codec;
        const char* layout; // empty: no channel layout in the file
    };
    const Case cases[] = {
        {"AAC repaired", true, RecordingAudioCodec::aac, "5.1"},
        {"PCM unrepaired", false, RecordingAudioCodec::linearPCM, ""},
    };
    test::PacedCaptureSource source(*model_, 160, 120, true, 6);
    ASSERT_TRUE(waitForFrames());
    ASSERT_TRUE(test::spinUntil([&] { return model_->intake().audioInput().has_value(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording recording;
        recording.assignAudioChannelLayout = c.assign;
        recording.audioCodec = c.codec;
        recording.showName = QString::fromLatin1(c.name);
        recording.fileNameComponents = {FileNameComponent::showName};
        model_->setRecordingSettings(recording);
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
        test::spinFor(600ms);
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
        const auto info = probe(model_->lastRecordingPath());
        ASSERT_TRUE(info.contains("streams"));
        bool sawAudio = false;
        for (const auto& s : info["streams"]) {
            if (s["codec_type"] != "audio") continue;
            sawAudio = true;
            EXPECT_EQ(s["channels"], 6);
            EXPECT_EQ(s.value("channel_layout", ""), c.layout);
        }
        EXPECT_TRUE(sawAudio);
    }
}

TEST_F(RecordingModelTest, AStartWithoutFramesIsRefused) {
    model_->toggleRecording(RecordActionSource::user);
    EXPECT_TRUE(hasEvent(RecordingEvent::Kind::noFrames));
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_TRUE(QDir(desktop()).entryList(QDir::Files).isEmpty());
}

TEST_F(RecordingModelTest, TwoRecordingsWithTheSameNameKeepBothFiles) {
    Recording recording;
    recording.showName = QStringLiteral("Gala");
    recording.fileNameComponents = {FileNameComponent::showName};
    model_->setRecordingSettings(recording);
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(waitForFrames());
    for (int take = 0; take < 2; ++take) {
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
        test::spinFor(300ms);
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    }
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Gala 2.mov"), QStringLiteral("Gala.mov")}));
}

// A new picture size under a running file: the file is finished in order
// and holds only pictures of its own size.
TEST_F(RecordingModelTest, AFormatChangeStopsTheRecordingInOrder) {
    test::PacedCaptureSource source(*model_, 320, 240, false);
    ASSERT_TRUE(waitForFrames());
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(400ms);
    source.resize(640, 480);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_TRUE(hasEvent(RecordingEvent::Kind::recordingStopped));
    const auto info = probe(model_->lastRecordingPath());
    ASSERT_TRUE(info.contains("streams"));
    EXPECT_EQ(info["streams"][0]["width"], 320);
    EXPECT_EQ(info["streams"][0]["height"], 240);
}

TEST_F(RecordingModelTest, AWriterFailureSoonAfterTheStartStopsWithoutRestart) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(waitForFrames());
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    // Some frames reach the file, so that its stop itself succeeds.
    test::spinFor(300ms);
    const auto writer = model_->movieWriter();
    ASSERT_TRUE(writer);
    model_->handleWriterFailure(QStringLiteral("disk gone"), writer);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    test::spinFor(200ms);
    EXPECT_TRUE(hasEvent(RecordingEvent::Kind::recordingStoppedWriterFailed));
    EXPECT_EQ(model_->recordButtonState(), RecordButtonState::stopped);
    EXPECT_FALSE(model_->stateSnapshot().recording);
    // A failure of a writer that is no longer the running one changes nothing.
    model_->handleWriterFailure(QStringLiteral("late"), writer);
    test::spinFor(100ms);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), RecordingEvent::Kind::recordingStoppedWriterFailed), 1);
}

// The writer is handed over before the button shows started, so a stop that
// comes at once finds it and finishes the file.
TEST_F(RecordingModelTest, AStopRightAfterTheStartIsHonoured) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(waitForFrames());
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_EQ(model_->recordButtonState(), RecordButtonState::started);
    EXPECT_EQ(model_->intake().movieWriter(), model_->movieWriter());
    model_->toggleRecording(RecordActionSource::midiActions);
    model_->toggleRecording(RecordActionSource::midiActions); // while stopping: nothing
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    EXPECT_FALSE(model_->stateSnapshot().recording);
    EXPECT_EQ(model_->intake().movieWriter(), nullptr);
    EXPECT_EQ(std::count(events_.begin(), events_.end(), RecordingEvent::Kind::recordingStarted), 1);
    // The stop reached the writer: the file was finished (or, when no frame
    // had come yet, removed and the stop reported as failed).
    EXPECT_EQ(std::count(events_.begin(), events_.end(), RecordingEvent::Kind::recordingStopped) +
                  std::count(events_.begin(), events_.end(), RecordingEvent::Kind::recordingStopFailed),
              1);
}

// A movie file removed while it is written (the operator freeing a full
// disk) is gone: the stop says so, and the finished file's sound check never
// looks for it ("No such file or directory").
TEST_F(RecordingModelTest, AMovieRemovedWhileRecordingIsReportedAndNotInspected) {
    std::vector<RecordingEvent> reported;
    QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                     [&reported](const RecordingEvent& event) { reported.push_back(event); });
    test::PacedCaptureSource source(*model_, 160, 120);
    ASSERT_TRUE(waitForFrames());
    const std::size_t before = test::appLines().size();
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(500ms);
    const auto writer = model_->movieWriter();
    ASSERT_TRUE(writer);
    ASSERT_TRUE(QFile::remove(writer->path()));
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));
    SerialQueue::named(QueueLabels::movieWriter)->sync([] {});

    EXPECT_TRUE(model_->lastRecordingPath().isEmpty());
    const auto failed = std::find_if(reported.begin(), reported.end(), [](const RecordingEvent& event) {
        return event.kind == RecordingEvent::Kind::recordingStopFailed;
    });
    ASSERT_NE(failed, reported.end());
    EXPECT_EQ(failed->error, QStringLiteral("The movie file was removed while it was being recorded."));
    for (const auto& line : test::appLinesSince(before, "Inspecting the audio format")) ADD_FAILURE() << line;
}

// The source stopped a moment before the start, too soon for the preview to
// show it lost: the recording runs without a frame. It leaves no movie, and
// the operator is told why.
TEST_F(RecordingModelTest, ARecordingThatReceivedNoFrameLeavesNoFile) {
    std::vector<RecordingEvent> reported;
    QObject::connect(model_.get(), &RecordingModel::recordingEventReported,
                     [&reported](const RecordingEvent& event) { reported.push_back(event); });
    test::PacedCaptureSource source(*model_, 160, 120);
    ASSERT_TRUE(waitForFrames());
    ASSERT_TRUE(test::spinUntil([&] { return model_->previewImage().has_value(); }));
    source.setDelivering(false);
    test::spinFor(100ms);
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::started));
    test::spinFor(300ms);
    model_->toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(waitForButton(RecordButtonState::stopped));

    EXPECT_TRUE(QDir(desktop()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(desktop()).entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_TRUE(model_->lastRecordingPath().isEmpty());
    EXPECT_FALSE(hasEvent(RecordingEvent::Kind::recordingStopped));
    const auto failed = std::find_if(reported.begin(), reported.end(), [](const RecordingEvent& event) {
        return event.kind == RecordingEvent::Kind::recordingStopFailed;
    });
    ASSERT_NE(failed, reported.end());
    EXPECT_EQ(failed->error, QStringLiteral("No video frame arrived during the recording; the empty file was removed."));
    EXPECT_EQ(failed->source, RecordActionSource::user);
    // The recording screen shows it.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto& shown = model_->view().statusMessage();
        return shown && shown->key == "EVENT_MESSAGE_RECORDING_STOP_FAILED";
    }));
    EXPECT_FALSE(model_->stateSnapshot().recording);
}

// A take during which no audio channel was seen ends with the sound to be
// analysed again; one that saw its channels keeps the analysis.
TEST_F(RecordingModelTest, TheStopAnalysesTheSoundAgainOnlyWhenNoChannelWasSeen) {
    for (const bool withAudio : {false, true}) {
        SCOPED_TRACE(withAudio ? "with sound" : "without sound");
        test::PacedCaptureSource source(*model_, 320, 240, withAudio);
        ASSERT_TRUE(test::spinUntil([&] { return model_->intake().hasCompositedFrame(); }));
        if (withAudio) {
            ASSERT_TRUE(test::spinUntil([&] { return model_->screenMirror().didObserveAudioChannels(); }));
        }
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
        model_->modifyState([](RecordingModelState& state) { state.didAnalyzeAudio = true; });
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::stopped, 30s));
        EXPECT_EQ(model_->stateSnapshot().didAnalyzeAudio, withAudio);
    }
}

// A stop request clears the pending resume and then marks whether it comes
// from an interruption: two changes, each told to the observers.
TEST_F(RecordingModelTest, AStopRequestChangesTheResumeAndTheInterruptionFlagsOneAfterTheOther) {
    RecordingModelInternalState state;
    state.needsResume = true;
    model_->setInternalState(state);
    std::vector<RecordingModelInternalState> seen;
    QObject::connect(model_.get(), &RecordingModel::internalStateChanged,
                     [&] { seen.push_back(model_->internalStateSnapshot()); });
    model_->stopRecording(RecordingStopReason::action(RecordActionSource::user), true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].needsResume);
    EXPECT_FALSE(seen[0].needsInterruptionStop);
    EXPECT_TRUE(seen[1].needsInterruptionStop);
}

// A resume asked for while a recording stops starts the next one as soon as
// the stop is done, unless the stop was for the interruption itself.
TEST_F(RecordingModelTest, AResumeAskedForDuringAStopStartsTheNextRecordingUnlessInterrupted) {
    test::PacedCaptureSource source(*model_, 160, 120, false);
    ASSERT_TRUE(waitForFrames());
    for (const bool interruption : {false, true}) {
        SCOPED_TRACE(interruption ? "stopped for an interruption" : "stopped by the operator");
        model_->toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(waitForButton(RecordButtonState::started));
        bool asked = false;
        const auto connection =
            QObject::connect(&model_->view(), &RecordingViewModel::recordingButtonStateChanged, [&] {
                if (model_->recordButtonState() != RecordButtonState::stopping || asked) return;
                asked = true;
                RecordingModelInternalState state = model_->internalStateSnapshot();
                state.needsResume = true;
                model_->setInternalState(state);
            });
        bool done = false;
        model_->stopRecording(RecordingStopReason::action(RecordActionSource::user), interruption,
                              [&] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; }, 30s));
        QObject::disconnect(connection);
        ASSERT_TRUE(asked);
        EXPECT_EQ(model_->stateSnapshot().recording, !interruption);
        EXPECT_EQ(model_->recordButtonState(), interruption ? RecordButtonState::stopped : RecordButtonState::started);
        // The resumed recording cleared the request; the interrupted one keeps it for its end.
        EXPECT_EQ(model_->internalStateSnapshot().needsResume, interruption);
        if (!interruption) {
            model_->toggleRecording(RecordActionSource::user);
            ASSERT_TRUE(waitForButton(RecordButtonState::stopped, 30s));
        }
        RecordingModelInternalState cleared = model_->internalStateSnapshot();
        cleared.needsResume = false;
        model_->setInternalState(cleared);
    }
}

// A stop while the start-up settles only reports the model stopped: the
// start-up still completes, and reports it running again.
TEST_F(RecordingModelTest, AStopWhileSettlingLetsTheStartUpComplete) {
    model_->setStartupDelay(50ms);
    std::vector<RecordingModel::Status> statuses;
    QObject::connect(model_.get(), &RecordingModel::statusChanged, [&] { statuses.push_back(model_->status()); });
    model_->start();
    model_->start(); // already under way
    EXPECT_EQ(model_->status(), RecordingModel::Status::initializing);
    model_->stop();
    EXPECT_FALSE(model_->isRunning());
    EXPECT_EQ(model_->status(), RecordingModel::Status::initializing);
    model_->stopCapture(); // nothing while settling
    EXPECT_EQ(model_->status(), RecordingModel::Status::initializing);
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }, 5s));
    EXPECT_TRUE(model_->isRunning());
    EXPECT_EQ(statuses, (std::vector{RecordingModel::Status::initializing, RecordingModel::Status::initialized}));
    model_->stopCapture();
    ASSERT_EQ(model_->status(), RecordingModel::Status::uninitialized);

    model_->start();
    ASSERT_TRUE(test::spinUntil([&] { return model_->status() == RecordingModel::Status::initialized; }, 5s));
    EXPECT_TRUE(model_->isRunning());
    EXPECT_EQ(model_->view().cameraPreview().status(), CameraPreview::Status::started);
    model_->stop();
    EXPECT_EQ(model_->status(), RecordingModel::Status::initialized); // a later start needs no wait
    EXPECT_FALSE(model_->isRunning());
    EXPECT_EQ(model_->view().cameraPreview().status(), CameraPreview::Status::stopped);
    model_->start();
    EXPECT_TRUE(model_->isRunning());
    EXPECT_EQ(model_->view().cameraPreview().status(), CameraPreview::Status::started);
    model_->stopCapture();
    EXPECT_EQ(model_->status(), RecordingModel::Status::uninitialized);
}

} // namespace
} // namespace kestrin
