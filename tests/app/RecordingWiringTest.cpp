// The coordinator's wiring of the recording model: it runs with the other
// models, the actions record through it and quit or shut the computer down
// through the shell, a quit finishes the movie file before the process ends,
// and the composition model draws into the model's layer sink.
#include "app/AppCoordinator.h"
#include "models/actions/MIDIActionsProcessor.h"
#include "models/device/PermissionsModel.h"
#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <future>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Model = AppCoordinator::ModelsRunning;

using test::GrantedAccess;

// The container's duration in seconds as ffprobe reads it; negative when it
// cannot read the file.
double probedDuration(const QString& path) {
    // ffprobe prints the container's fields as JSON, for instance {"format": {"duration":
    // "2.533000"}}, which comes back as 2.533. With "-v error" its banner and stream notes are
    // left out.
    const auto result =
        test::runProgram({"ffprobe", "-v", "error", "-show_format", "-of", "json", path.toStdString()});
    if (result.exitCode != 0) return -1;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // fails is_object() below, so the caller gets -1 and not a throw.
    const auto json = nlohmann::json::parse(result.output, nullptr, false);
    if (!json.is_object() || !json.contains("format")) return -1;
    // ffprobe writes the duration as a string, hence the string default and stod. A format without
    // a duration takes the same -1 as a file that cannot be read, so a check for a lower bound
    // fails in both cases.
    return std::stod(json["format"].value("duration", std::string("-1")));
}

// A coordinator with its own recording model fed by a paced test source; the
// application's quit and the computer's shut-down are counted.
struct Rig {
    // Permissions, event listener, hooks and timing are all in place before a test can start the
    // coordinator or a recording. The model made by the coordinator itself is prepared here; a
    // test that swaps in another has to call prepare() on it.
    Rig() {
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        prepare(*coordinator->recordingModel());
        AppCoordinator::ApplicationHooks hooks;
        // The hook asks shouldTerminate() as the application's shell would. A reply other than
        // terminateNow leaves the count alone, so terminations counts only the ends that were let
        // through, not the requests for one.
        hooks.terminate = [this] {
            if (coordinator->shouldTerminate() != AppCoordinator::TerminationReply::terminateNow) return;
            ++terminations;
            // What the file holds at the moment the process would end.
            durationAtTermination = probedDuration(newestMovie());
        };
        // Answers at once with an empty string, and nothing is really shut down. The answer is
        // called before the hook returns, so the coordinator's callback runs inside its own call
        // of the hook.
        hooks.shutDownComputer = [this](std::function<void(const QString&)> answer) {
            ++shutDowns;
            answer(QString());
        };
        coordinator->setApplicationHooks(std::move(hooks));
        coordinator->setTiming({50ms});
    }
    // The source goes first because it was built on a reference to the model the coordinator owns.
    // The short spin after the stop lets work already posted run while the events and counters
    // that the lambdas write through this still exist.
    ~Rig() {
        source.reset();
        coordinator->stop(true);
        spinFor(20ms);
    }

    // Used for the coordinator's first model and for a replacement alike. The listener keeps only
    // the kind of each event, and both models append to the same list, so count() covers the whole
    // life of the rig.
    void prepare(RecordingModel& model) {
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});
        QObject::connect(&model, &RecordingModel::recordingEventReported,
                         [this](const RecordingEvent& event) { events.push_back(event.kind); });
    }
    // Looked up on every call, so after setRecordingModel() the helpers below work on the new
    // model without being told.
    RecordingModel& model() const { return *coordinator->recordingModel(); }
    // The source is tied to the model that is current at this moment, so a test that replaces the
    // model feeds afterwards. True means a composited frame has arrived, which the tests wait for
    // before they start a recording.
    bool feed() {
        source = std::make_unique<test::PacedCaptureSource>(model(), 160, 120, /*withAudio=*/false);
        return spinUntil([this] { return model().intake().hasCompositedFrame(); });
    }
    // Spins the event loop while it waits, so the state may change through posted work. False
    // after five seconds.
    bool waitForButton(RecordButtonState state) {
        return spinUntil([&] { return model().recordButtonState() == state; }, 5000ms);
    }
    // An MSC message through the coordinator's MIDI actions processor, with
    // the show's maps of cue numbers to actions.
    void mapCues() {
        // A desk sends the cue number's characters as the data bytes.
        const auto cue = [](char number) { return MIDIActionsMap::dataText({static_cast<std::uint8_t>(number)}); };
        // A start of the coordinator hands the processor the document's maps, so a test that
        // starts it calls mapCues() afterwards; otherwise these cues would be replaced.
        coordinator->midiActionsProcessor().updateMaps({
            MIDIActionsMap::make(ActionsTarget::startRecord, MSCCommand::go, cue('1')),
            MIDIActionsMap::make(ActionsTarget::stopRecord, MSCCommand::go, cue('2')),
            MIDIActionsMap::make(ActionsTarget::toggleRecord, MSCCommand::go, cue('3')),
            MIDIActionsMap::make(ActionsTarget::systemQuit, MSCCommand::go, cue('8')),
            MIDIActionsMap::make(ActionsTarget::systemShutdown, MSCCommand::go, cue('9')),
        });
    }
    // strlen leaves the terminating zero out: "1" becomes the single byte 0x31, the same byte that
    // cue('1') put into the map. With the zero included the data would be two bytes and not those
    // of the map.
    void go(const char* cue) {
        coordinator->midiActionsProcessor().receive(
            {0x7f, 0x7f, MSCCommand::go, std::vector<std::uint8_t>(cue, cue + std::strlen(cue))});
    }
    // QDir::Time sorts the latest modification first, so the front entry is the file written last.
    // Without a movie the path is empty.
    static QString newestMovie() {
        const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        const auto files = desktop.entryInfoList({QStringLiteral("*.mov")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : files.front().absoluteFilePath();
    }
    int count(RecordingEvent::Kind kind) const { return int(std::count(events.begin(), events.end(), kind)); }
    // The actions' recorder, asked off the main thread as a processor may.
    bool actionsSeeRecording() const {
        // The lock gives a shared pointer, which the lambda copies, so the recorder outlives the
        // call. get() blocks the main thread until the answer is there, so isRecording() has to
        // answer without help from the main event loop; if it posted there and waited, this would
        // hang.
        auto recording = coordinator->actionsTargets().recording.lock();
        if (!recording) return false;
        return std::async(std::launch::async, [recording] { return recording->isRecording(); }).get();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<test::PacedCaptureSource> source;
    std::vector<RecordingEvent::Kind> events;
    int terminations = 0;
    int shutDowns = 0;
    // Stays -1 until a termination is let through, and is -1 again if the newest movie could not
    // be read at that moment. Checks against a positive bound therefore catch both an end that
    // never came and a file that was not finished.
    double durationAtTermination = -1;
};

class RecordingWiringTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
    }
    void TearDown() override {
        DesktopHomeTest::TearDown();
    }

};

// Runs a whole cycle of start, stop and start on one coordinator, to show that the recording and
// composition models report in, leave and report in again.
TEST_F(RecordingWiringTest, TheRecordingAndCompositionModelsRunAndStopWithTheCoordinator) {
    Rig rig;
    rig.coordinator->start(true);
    // The status is compared as a whole, so one model that does not report in is enough to fail;
    // the printed value then shows how far the start got.
    ASSERT_TRUE(spinUntil([&] { return rig.coordinator->status() == AppCoordinator::allModelsRunning; }, 10000ms))
        << "status " << rig.coordinator->status();
    EXPECT_EQ(rig.model().status(), RecordingModel::Status::initialized);
    EXPECT_TRUE(rig.model().isRunning());
    EXPECT_EQ(rig.coordinator->compositionModel()->status(), CompositionModel::Status::initialized);

    rig.coordinator->stop(true);
    // The stop is waited for, not read straight after the call, since the models may leave the
    // running set later.
    ASSERT_TRUE(spinUntil([&] {
        return !rig.coordinator->isModelRunning(Model::recording) && !rig.coordinator->isModelRunning(Model::composition);
    }));
    EXPECT_FALSE(rig.model().isRunning());

    // A second start finds the model initialised and reports it at once.
    rig.coordinator->start(false);
    EXPECT_TRUE(spinUntil([&] { return rig.coordinator->isModelRunning(Model::recording); }, 1000ms));
    EXPECT_TRUE(rig.coordinator->isModelRunning(Model::composition));
}

// No event loop runs between an edit and its check, so the test also requires that setRecording()
// and setRecordingModel() pass the settings on before they return.
TEST_F(RecordingWiringTest, TheShowsRecordingSettingsReachTheRecordingModel) {
    AppCoordinator coordinator;
    auto& document = *coordinator.portableSettings();
    Recording edited = document.recording();
    edited.audioCodec = RecordingAudioCodec::linearPCM;
    edited.showName = QStringLiteral("Tosca");
    document.setRecording(edited);
    EXPECT_EQ(coordinator.recordingModel()->recordingSettings().audioCodec, RecordingAudioCodec::linearPCM);
    EXPECT_EQ(coordinator.recordingModel()->recordingSettings().showName, QStringLiteral("Tosca"));

    // A new model starts from the show's settings, and later edits reach it.
    coordinator.setRecordingModel(std::make_unique<RecordingModel>());
    // No edit was made since the new model was set, so linear PCM can only have come from the
    // show's stored settings.
    EXPECT_EQ(coordinator.recordingModel()->recordingSettings().audioCodec, RecordingAudioCodec::linearPCM);
    // The edited copy still carries the codec and show name from above. setRecording() takes the
    // whole struct, so a copy made from defaults would wipe the earlier choices.
    edited.videoCodec = RecordingVideoCodec::hevc;
    document.setRecording(edited);
    EXPECT_EQ(coordinator.recordingModel()->recordingSettings().videoCodec, RecordingVideoCodec::hevc);
}

// Follows a choice on the recording screen back to the show and from there to the model: the
// setters only select, and the two apply calls, each given the show's present recording settings,
// send the selection on.
TEST_F(RecordingWiringTest, TheRecordingScreensFormatChoicesReachTheShowAndTheModel) {
    AppCoordinator coordinator;
    auto& document = *coordinator.portableSettings();
    Recording edited = document.recording();
    edited.resolution = {1280, 720};
    document.setRecording(edited);
    // The model starts from the show's resolution.
    coordinator.setRecordingModel(std::make_unique<RecordingModel>(coordinator.recordingModelConfig()));
    auto& view = coordinator.recordingModel()->view();
    EXPECT_EQ(view.videoSelectedResolution(), Resolution(1280, 720));

    view.setVideoSelectedResolution(Resolution(1920, 1080));
    view.applyVideoSelectedResolution(document.recording());
    view.setAudioSelectedSampleRate({48000});
    view.setAudioSelectedBitDepth({24, false});
    view.applyAudioSelectedFormat(document.recording());

    // The two applied choices are waited for one by one, because they may reach the document at
    // different times. Once both are there the model is read without a further wait, as the show's
    // edits reach it directly.
    ASSERT_TRUE(spinUntil([&] { return document.recording().resolution == VideoDimensions{1920, 1080}; }, 2000ms));
    ASSERT_TRUE(spinUntil([&] { return document.recording().audioFormat.has_value(); }, 2000ms));
    EXPECT_EQ(document.recording().audioFormat, (RecordingAudioFormat{{48000}, {24, false}}));
    const auto& applied = coordinator.recordingModel()->recordingSettings();
    EXPECT_EQ(applied.resolution, (VideoDimensions{1920, 1080}));
    EXPECT_EQ(applied.audioFormat, (RecordingAudioFormat{{48000}, {24, false}}));
}

// Drives the model only through cues: start, a second start, stop, a second stop, then two
// toggles. The spins between them give a recording some length and give an unwanted reaction time
// to show.
TEST_F(RecordingWiringTest, MIDIActionsStartAndStopTheRecordingModel) {
    Rig rig;
    rig.mapCues();
    ASSERT_TRUE(rig.feed());
    EXPECT_FALSE(rig.actionsSeeRecording());

    rig.go("1");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::started));
    EXPECT_TRUE(rig.actionsSeeRecording());
    spinFor(300ms);
    // A start while recording starts nothing.
    rig.go("1");
    spinFor(300ms);
    // Both checks are needed. A second file would raise the count to 2, while a start cue treated
    // as a toggle would leave the count at 1 but show the button stopped.
    EXPECT_EQ(rig.count(RecordingEvent::Kind::recordingStarted), 1);
    EXPECT_EQ(rig.model().recordButtonState(), RecordButtonState::started);

    rig.go("2");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::stopped));
    EXPECT_FALSE(rig.actionsSeeRecording());
    EXPECT_EQ(rig.count(RecordingEvent::Kind::recordingStopped), 1);
    const QString first = rig.model().lastRecordingPath();
    // Two spins of 300 ms lie between start and stop, about 0.6 s in all. The bound of 0.3 leaves
    // room for a slow first picture and still rejects an empty or unreadable file, which would
    // give -1.
    EXPECT_GT(probedDuration(first), 0.3);

    // A stop with nothing recording changes nothing; a toggle starts again.
    rig.go("2");
    spinFor(200ms);
    EXPECT_EQ(rig.count(RecordingEvent::Kind::recordingStopped), 1);
    rig.go("3");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::started));
    spinFor(300ms);
    rig.go("3");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::stopped));
    // A path equal to the first would mean the toggle had written over the earlier recording. This
    // one ran for a single spin of 300 ms, hence the lower bound of 0.1 s.
    EXPECT_NE(rig.model().lastRecordingPath(), first);
    EXPECT_GT(probedDuration(rig.model().lastRecordingPath()), 0.1);
}

// The coordinator counts the recording among its running services after
// the started event and before the button shows started, and lets go of it
// after the stop's event, before the button shows stopped.
TEST_F(RecordingWiringTest, TheRecordingServiceFollowsTheStartsAndTheStopsSteps) {
    // Three listeners write into one list, so the list holds the order in which the signals came.
    // They are connected after the feed and before the first toggle, so the list begins with the
    // start.
    Rig rig;
    ASSERT_TRUE(rig.feed());
    std::vector<std::string> steps;
    // The signal carries no state, so the listener asks for it at that moment. A signal sent twice
    // would add a second "service on" and fail the exact comparison at the end.
    QObject::connect(rig.coordinator.get(), &AppCoordinator::activeServicesChanged, [&] {
        steps.push_back(rig.coordinator->isServiceRunning(AppCoordinator::ServicesRunning::recording) ? "service on"
                                                                                                    : "service off");
    });
    QObject::connect(&rig.model(), &RecordingModel::recordingEventReported, [&](const RecordingEvent& event) {
        if (event.kind == RecordingEvent::Kind::recordingStarted) steps.push_back("started event");
        if (event.kind == RecordingEvent::Kind::recordingStopped) steps.push_back("stopped event");
    });
    QObject::connect(&rig.model(), &RecordingModel::recordButtonStateChanged, [&] {
        const auto state = rig.model().recordButtonState();
        // Only the two end states are noted; the states the button may show in between do not
        // belong to the order under test.
        if (state == RecordButtonState::started) steps.push_back("button started");
        if (state == RecordButtonState::stopped) steps.push_back("button stopped");
    });
    rig.model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::started));
    spinFor(300ms);
    rig.model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::stopped));
    EXPECT_EQ(steps, (std::vector<std::string>{"started event", "service on", "button started", "stopped event",
                                               "service off", "button stopped"}));
}

// What SIGTERM and the quit alert call: the movie file is finished first,
// and only then does the application end.
TEST_F(RecordingWiringTest, AQuitDuringARecordingEndsOnlyOnceTheWholeFileIsWritten) {
    Rig rig;
    ASSERT_TRUE(rig.feed());
    rig.model().toggleRecording(RecordActionSource::user);
    // Read straight after the toggle, with no spin: with a frame already composited, the start has
    // to be complete when toggleRecording() returns.
    ASSERT_EQ(rig.model().recordButtonState(), RecordButtonState::started);
    ASSERT_TRUE(rig.coordinator->isServiceRunning(AppCoordinator::ServicesRunning::recording));
    // The clock starts after the recording did, so the measured time is not longer than what was
    // really recorded and can serve as a lower bound for the file.
    const auto started = std::chrono::steady_clock::now();
    spinFor(2500ms);

    rig.coordinator->quit();
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // quit() has to return while the file is still being finished. A count of 1 here would mean
    // the application ended inside the call, ahead of the movie.
    EXPECT_EQ(rig.terminations, 0) << "ended before the movie file was finished";
    ASSERT_TRUE(spinUntil([&] { return rig.terminations == 1; }, 10000ms));
    // The duration was taken inside the terminate hook, not now. For about 2.5 s of recording the
    // file must already hold at least 2.2 s there; a file without its final index could not be
    // read and would give -1.
    EXPECT_GE(rig.durationAtTermination, recorded - 0.3) << "recorded for " << recorded << " s";
    EXPECT_EQ(rig.coordinator->activeServices(), 0u);
    // An automatic stop, not an interruption: nothing resumes it.
    EXPECT_FALSE(rig.model().internalStateSnapshot().needsResume);

    // The path the model reports and the newest movie on the desktop must be one file. That also
    // ties the duration measured in the hook, which used the newest movie, to this recording.
    const QString path = rig.model().lastRecordingPath();
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(path, Rig::newestMovie());
}

TEST_F(RecordingWiringTest, QuitAndShutDownActionsGoThroughTheShell) {
    struct Case {
        const char* name;
        const char* cue;
        bool recording;
        int terminations;
        int shutDowns;
    };
    // The last two columns are the expected counts of terminations and shut-downs. Their sum is 1
    // in each row, so a quit that also shut the computer down would fail, and so would a shut-down
    // that also ended the application.
    const Case cases[] = {
        {"quit with nothing running", "8", false, 1, 0},
        {"quit while recording", "8", true, 1, 0},
        {"shut down with nothing running", "9", false, 0, 1},
        {"shut down while recording", "9", true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case starts the counters at zero, and its destructor stops the
        // coordinator before the next case begins.
        Rig rig;
        rig.mapCues();
        if (c.recording) {
            ASSERT_TRUE(rig.feed());
            rig.model().toggleRecording(RecordActionSource::user);
            ASSERT_EQ(rig.model().recordButtonState(), RecordButtonState::started);
            spinFor(500ms);
        }
        rig.go(c.cue);
        // Waits for either hook, so that the wrong one ends the wait too and shows up in the
        // counts below, not as a timeout. The spin after it leaves time for a second call.
        ASSERT_TRUE(spinUntil([&] { return rig.terminations + rig.shutDowns > 0; }, 10000ms));
        spinFor(200ms);
        EXPECT_EQ(rig.terminations, c.terminations);
        EXPECT_EQ(rig.shutDowns, c.shutDowns);
        EXPECT_FALSE(rig.model().stateSnapshot().recording);
        if (c.recording) {
            EXPECT_EQ(rig.model().recordButtonState(), RecordButtonState::stopped);
            EXPECT_GT(probedDuration(rig.model().lastRecordingPath()), 0.2);
        }
        // A quit while recording ends only once the file is readable.
        if (c.terminations && c.recording) {
            // Read inside the hook, unlike the probe above, which runs after the wait. A shut-down
            // does not pass through the terminate hook, so its value would still be -1 and is not
            // checked.
            EXPECT_GT(rig.durationAtTermination, 0.2);
        }
    }
}

// Replaces the recording model while the coordinator runs, then records through the cues to show
// that layers, actions and running state have moved to the new one.
TEST_F(RecordingWiringTest, ANewRecordingModelTakesOverTheLayersAndTheActions) {
    Rig rig;
    auto* composition = rig.coordinator->compositionModel();
    ASSERT_TRUE(composition);
    EXPECT_EQ(composition->layerSink(), rig.model().compositionLayerSink());
    rig.coordinator->start(true);
    ASSERT_TRUE(spinUntil([&] { return rig.coordinator->status() == AppCoordinator::allModelsRunning; }, 10000ms));
    // The network's start hands the processor the document's maps; these come after.
    rig.mapCues();

    auto replacement = std::make_unique<RecordingModel>();
    // Prepared before it is handed over, so its events are heard and its frame rate is set from
    // the first moment the coordinator uses it.
    rig.prepare(*replacement);
    // The unique pointer is empty after the move, so the plain pointer is kept for comparison; the
    // coordinator owns the model from then on.
    auto* fresh = replacement.get();
    rig.coordinator->setRecordingModel(std::move(replacement));
    ASSERT_EQ(&rig.model(), fresh);
    ASSERT_TRUE(rig.coordinator->compositionModel());
    // The composition model is asked for again, since the old one is replaced together with the
    // recording model and the pointer taken at the top must not be used any more.
    EXPECT_EQ(rig.coordinator->compositionModel()->layerSink(), fresh->compositionLayerSink());
    // The replaced composition model ran, so its successor runs.
    EXPECT_TRUE(rig.coordinator->isModelRunning(Model::composition));
    EXPECT_EQ(rig.coordinator->compositionModel()->status(), CompositionModel::Status::initialized);

    // Feeding comes after the swap, because the source binds to the current model. One made
    // earlier would have delivered its frames to the model that is gone.
    ASSERT_TRUE(rig.feed());
    rig.go("1");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::started));
    EXPECT_TRUE(rig.actionsSeeRecording());
    rig.go("2");
    ASSERT_TRUE(rig.waitForButton(RecordButtonState::stopped));
}

TEST_F(RecordingWiringTest, TheCaptureSizeActivatesItsDefaultCompositionAlsoForANewDocument) {
    Rig rig;
    auto* document = rig.coordinator->portableSettings();
    // Searches anew on each call, since a new document brings its own compositions and an id kept
    // from the old one would no longer fit. Without a match it returns a null id.
    const auto defaultOf720 = [&]() -> QUuid {
        for (const auto& composition : document->compositions())
            if (composition->resolution() == Resolution(1280, 720) && composition->defaultForResolution()) return composition->id();
        return {};
    };
    // Has to hold before ids are compared: with no default and no active composition, a comparison
    // of two null ids could pass.
    ASSERT_FALSE(defaultOf720().isNull()) << "a new show has a default composition for 720p";
    rig.coordinator->start(true);
    ASSERT_TRUE(spinUntil([&] { return rig.coordinator->isModelRunning(Model::recording); }));
    // Built here and not through feed(), which always delivers 160 by 120. It is the 1280 by 720
    // size of the pictures that has to select the composition.
    rig.source = std::make_unique<test::PacedCaptureSource>(rig.model(), 1280, 720, /*withAudio=*/false);
    ASSERT_TRUE(spinUntil([&] { return document->activeCompositionId() == defaultOf720(); }));

    // The operator picks another; a new document takes its own default of
    // the size the camera still delivers.
    const auto other = document->composition(document->addComposition(Resolution(1280, 720)));
    ASSERT_TRUE(other);
    document->activateComposition(other->id(), CompositionChangeReason::userSelection);
    ASSERT_TRUE(document->newSettingsFile());
    EXPECT_FALSE(defaultOf720().isNull());
    // Read without a wait: the new document must have its default active by the time
    // newSettingsFile() returns, although the capture size did not change and so gives no fresh
    // cue.
    EXPECT_EQ(document->activeCompositionId(), defaultOf720());
}

TEST_F(RecordingWiringTest, TheActiveCompositionsWidgetsDrawIntoTheRecordingModel) {
    Rig rig;
    auto* document = rig.coordinator->portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(1920, 1080)));
    ASSERT_TRUE(composition);
    auto lower = test::TestTextWidget::make(true);
    auto upper = test::TestTextWidget::make(true);
    auto hidden = test::TestTextWidget::make(false);
    composition->setWidgets({lower, upper, hidden});
    composition->setWidgetsZOrder({lower->id(), upper->id(), hidden->id()});
    // Made active before the start, so the composition model finds the three widgets when it
    // begins to run.
    document->setActiveCompositionId(composition->id());

    rig.coordinator->start(true);
    ASSERT_TRUE(spinUntil([&] { return rig.coordinator->isModelRunning(Model::composition); }));
    auto* model = rig.coordinator->compositionModel();
    // Waits for the widget queue first, so handler changes already under way reach the stack, then
    // copies the table on the capture queue, where the stack is read. The sync call blocks until
    // the copy is done, which keeps the reference to the local table valid.
    const auto offsets = [&] {
        test::drainWidgetQueue();
        CompositionHandlerOffsets table;
        videoCaptureQueue()->sync([&] { table = rig.model().intake().layerStack().handlerOffsets(); });
        return table;
    };
    // The enabled widgets have handlers, stacked in the composition's order.
    ASSERT_TRUE(spinUntil([&] { return offsets().size() == 2; }));
    const auto table = offsets();
    // A smaller offset lies further down. The first id in the drawing order is the bottom one, so
    // lower comes before upper; the disabled widget has no entry at all.
    EXPECT_LT(table.at(lower->id()), table.at(upper->id()));
    EXPECT_EQ(table.count(hidden->id()), 0u);
    std::size_t handlers = 0;
    // Counted on the handlers' own queue. The number must agree with the stack: two handlers for
    // three widgets, as the disabled one gets none.
    widgetHandlerQueue()->sync([&] { handlers = model->handlerCount(); });
    EXPECT_EQ(handlers, 2u);

    // A new drawing order reaches the recording model's stack.
    composition->setWidgetsZOrder({upper->id(), lower->id(), hidden->id()});
    EXPECT_TRUE(spinUntil([&] {
        // One copy serves all three conditions, so both offsets come from the same moment. The
        // size is checked first because at() needs both entries to be present, which a poll during
        // the change may not find.
        const auto now = offsets();
        return now.size() == 2 && now.at(upper->id()) < now.at(lower->id());
    }));
}

} // namespace
} // namespace kestrin
