#include "app/RecordingActionsControl.h"

#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QDir>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace snapshot_action_test {
namespace {

// The actions' snapshot target (OSC "/kestrin/record/snapshot", MIDI maps)
// takes a real still through the recording model.
class SnapshotActionTest : public test::DesktopHomeTest {};

TEST_F(SnapshotActionTest, TheActionTargetSavesAStillOnceFramesArrive) {
    RecordingModel model;
    RecordingActionsControl actions(model);
    const QString desktop = home_ + QStringLiteral("/Desktop");
    std::vector<RecordingEvent::Kind> events;
    QObject::connect(&model, &RecordingModel::recordingEventReported,
                     [&](const RecordingEvent& event) { events.push_back(event.kind); });

    actions.takeSnapshot();
    EXPECT_EQ(events, std::vector{RecordingEvent::Kind::noFrames});
    EXPECT_TRUE(QDir(desktop).entryList({QStringLiteral("*.jpg")}, QDir::Files).isEmpty());

    // Capture runs, as in the program.
    model.setStartupDelay(std::chrono::milliseconds(0));
    model.start();
    ASSERT_TRUE(test::spinUntil([&] { return model.status() == RecordingModel::Status::initialized; }));
    test::PacedCaptureSource source(model, 160, 90, false);
    ASSERT_TRUE(test::spinUntil([&] { return model.preview().snapshotImage().has_value(); }));
    actions.takeSnapshot();
    EXPECT_EQ(QDir(desktop).entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), 1);
}

} // namespace
} // namespace snapshot_action_test
} // namespace kestrin
