// A timecode run records its range in the running application, set up on the
// actions page as an operator does it on a new show: a MIDI actions source
// from the add menu, taking a port of its own and named in its editor; the
// timecode actions turned on with one range typed in, fed by that source.
// Another program then plays MIDI timecode (quarter frames, paced as a real
// source sends them) through the range: the recording starts when the
// timecode reaches the range's start and stops when it leaves the end's
// second (both bounds belong to the range), not before either. MIDI over the JACK server of the test services.
#include "models/actions/ActionsSettings.h"
#include "models/actions/MIDIActionsConnection.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/ActionsKind.h"
#include "families/midi/model/MIDIServiceLive.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "platform/SyntheticCamera.h"
#include "views/actions/ActionsButtons.h"
#include "views/actions/MIDIActionsConnectionEditor.h"
#include "views/actions/SettingsActions.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/Stepper.h"

#include "views/ApplicationRun.h"
#include "support/MIDITestPeer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <mutex>
#include <thread>

#include <unistd.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinUntil;
using Clock = std::chrono::steady_clock;

constexpr int framesPerSecond = 25;
constexpr int rateCode = 1; // 25 frames per second

class TimecodeRunTest : public test::ApplicationRunTest {};

// The page's editor for the item, once it shows.
template <class Editor>
Editor* editorOf(SettingsHome& settings) {
    auto* detail = qobject_cast<SettingsActionsDetail*>(settings.pageViews(SettingsRootItem::actions).detail);
    Editor* editor = nullptr;
    spinUntil([&] { return detail && (editor = qobject_cast<Editor*>(detail->currentEditor())) != nullptr; });
    return editor;
}

void commit(QLineEdit& field, const QString& text) {
    test::retype(field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

TEST_F(TimecodeRunTest, AMIDITimecodeRunStartsAndStopsTheRecordingAtTheRangesEnds) {
    if (test::ranOnVirtualDisplay()) return;
    setenv(SyntheticCamera::environmentVariable, "testsrc2=size=320x180:rate=25,format=nv12", 1);
    const QString name = QStringLiteral("Timecode %1").arg(::getpid());

    test::RunningApplication app([](AppCoordinator& coordinator) {
        // The namespace's MIDI runs on JACK, not on the sequencer the program asks for.
        coordinator.networkModel()->provide<MIDIService>(MIDIServiceLive::make(RtMidiBackend::Api::jack, 200ms));
    });
    ASSERT_TRUE(app.shown());
    ASSERT_TRUE(spinUntil([&] { return app.coordinator.status() == AppCoordinator::allModelsRunning; }, 15s))
        << "status " << app.coordinator.status();
    // A new show holds no actions source.
    ASSERT_TRUE(app.document().actionsConnections().empty());
    auto& recording = *app.coordinator.recordingModel();
    ASSERT_TRUE(spinUntil([&] { return recording.preview().snapshotImage().has_value(); }, 15s)) << "the camera shows no picture";

    SettingsHome* settings = test::openSettingsPage(*app.window, SettingsRootItem::actions);
    ASSERT_NE(settings, nullptr);
    auto* list = qobject_cast<SettingsActions*>(settings->pageViews(SettingsRootItem::actions).content);
    ASSERT_NE(list, nullptr);

    // The add menu's MIDI entry, then its editor: a port of its own, named.
    AddActionButton& add = *list->addButton();
    QAction* midiEntry = nullptr;
    const auto& kinds = ActionsConnectionKinds::sortedByTitle();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == ActionsConnectionKind::midi) midiEntry = add.entries()[i];
    ASSERT_NE(midiEntry, nullptr);
    ASSERT_TRUE(test::chooseFromMenu(add, *add.menu(), *midiEntry));
    ASSERT_EQ(app.document().actionsConnections().size(), 1u);
    const auto source = std::dynamic_pointer_cast<MIDIActionsConnection>(app.document().actionsConnections().front());
    ASSERT_TRUE(source);
    auto* sourceEditor = editorOf<MIDIActionsConnectionEditor>(*settings);
    ASSERT_NE(sourceEditor, nullptr);
    // Added sources start enabled.
    EXPECT_TRUE(sourceEditor->enabledToggle()->isChecked());
    ASSERT_TRUE(source->enabled());
    QComboBox& method = *sourceEditor->methodPicker();
    method.setFocus();
    QTest::keyClick(&method, Qt::Key_Down);
    ASSERT_EQ(source->method(), MIDIActionsConnection::Method::midiInput);
    auto* nameField = sourceEditor->findChild<QLineEdit*>("actionsSourceNameField");
    ASSERT_NE(nameField, nullptr);
    test::retype(*nameField, name);
    ASSERT_EQ(source->info().name(), name);

    // The timecode actions: on, one range, fed by the source.
    QListWidget& items = *list->list();
    QListWidgetItem* timecodeRow = nullptr;
    for (int i = 0; i < items.count(); ++i)
        if (items.item(i)->text() == ActionsKinds::title(ActionsKind::timecode)) timecodeRow = items.item(i);
    ASSERT_NE(timecodeRow, nullptr);
    QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, items.visualItemRect(timecodeRow).center());
    auto* timecode = editorOf<TimecodeActionsEditor>(*settings);
    ASSERT_NE(timecode, nullptr);
    ASSERT_TRUE(spinUntil([&] { return timecode->enabledToggle()->isVisible(); }));
    QTest::mouseClick(timecode->enabledToggle(), Qt::LeftButton);
    QTest::mouseClick(timecode->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(timecode->ranges().size(), 1u);
    commit(*timecode->ranges().front()->startField(), QStringLiteral("1:00:01"));
    commit(*timecode->ranges().front()->endField(), QStringLiteral("1:00:05"));
    ASSERT_TRUE(spinUntil([&] { return timecode->sourceSwitches().size() == 1; }));
    QTest::mouseClick(timecode->sourceSwitches().front(), Qt::LeftButton);
    ASSERT_TRUE(source->timecodeActionsObserved());
    const auto& actions = app.document().actions();
    ASSERT_TRUE(actions.timecodeEnabled);
    ASSERT_EQ(actions.timecodeRanges.size(), 1u);
    EXPECT_EQ(actions.timecodeRanges.front().startTimecode, (TimecodeObservation{1, 0, 1}));
    EXPECT_EQ(actions.timecodeRanges.front().endTimecode, (TimecodeObservation{1, 0, 5}));
    ASSERT_TRUE(spinUntil(
        [&] { return app.coordinator.timecodeActionsProcessor().settings() == actions.makeTimecodeActionsSettings(); },
        5s));

    // When the record button changed, as the main thread saw it.
    std::vector<std::pair<RecordButtonState, Clock::time_point>> changes;
    QObject::connect(&recording.view(), &RecordingViewModel::recordingButtonStateChanged, app.window.get(),
                     [&] { changes.emplace_back(recording.view().recordingButtonState(), Clock::now()); });

    test::MIDITestPeer peer;
    ASSERT_TRUE(peer.connect((name + QStringLiteral(" Actions")).toStdString(), 10s))
        << "the source's port is not on the JACK server";
    // From 01:00:00:00 for seven seconds, on a thread of its own, paced.
    std::vector<Clock::time_point> cycles;
    bool played = false;
    std::mutex lock;
    std::thread player([&] {
        auto sent = peer.sendQuarterFrames(1, 0, 0, 0, rateCode, 7 * framesPerSecond);
        std::lock_guard guard(lock);
        cycles = std::move(sent);
        played = true;
    });
    const bool ended = spinUntil(
        [&] {
            std::lock_guard guard(lock);
            return played;
        },
        20s);
    player.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped && !changes.empty(); },
                          15s));

    // A cycle is two frames: the second s of the run began at cycle s * fps / 2.
    const auto secondBegan = [&](int second) { return cycles.at(std::size_t(second * framesPerSecond / 2)); };
    const auto firstOf = [&](RecordButtonState state) {
        for (const auto& [shown, at] : changes)
            if (shown == state) return at;
        return Clock::time_point{};
    };
    const auto started = firstOf(RecordButtonState::starting);
    const auto stopping = firstOf(RecordButtonState::stopping);
    ASSERT_NE(started, Clock::time_point{}) << "the run did not start the recording";
    ASSERT_NE(stopping, Clock::time_point{}) << "the run did not stop the recording";
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto after = [](Clock::time_point event, Clock::time_point mark) {
        return duration_cast<milliseconds>(event - mark).count();
    };
    // Not before the timecode reached the range, and soon after: the position
    // takes two frames to read, the processor decides on its heartbeat.
    EXPECT_GE(after(started, secondBegan(1)), 0);
    EXPECT_LE(after(started, secondBegan(1)), 1500);
    EXPECT_NE(firstOf(RecordButtonState::started), Clock::time_point{}) << "the recording never ran";
    // Stopped once the timecode left the end's second, and soon after.
    EXPECT_GE(after(stopping, secondBegan(6)), 0);
    EXPECT_LE(after(stopping, secondBegan(6)), 1500);
    // One recording: started once, stopped once.
    EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                            [](const auto& change) { return change.first == RecordButtonState::starting; }),
              1);
    EXPECT_FALSE(recording.stateSnapshot().recording);
    app.quit();
}

} // namespace
} // namespace kestrin
