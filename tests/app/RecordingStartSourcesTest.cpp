// What the coordinator hands the recording model for a start: a low battery
// refuses it when the show asks to stop on one, and a charger lets it go.
#include "app/AppCoordinator.h"
#include "models/device/DeviceManager.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class RecordingStartSourcesTest : public test::DesktopHomeTest {};

TEST_F(RecordingStartSourcesTest, TheCoordinatorsBatteryDecidesTheLowBatteryCheck) {
    AppCoordinator coordinator;
    // A model made after the coordinator's own is wired the same way.
    coordinator.setRecordingModel(std::make_unique<RecordingModel>());
    auto& model = *coordinator.recordingModel();
    model.setActiveVideoFrameRate(std::pair{30, 1});
    std::vector<RecordingEvent> events;
    QObject::connect(&model, &RecordingModel::recordingEventReported,
                     [&events](const RecordingEvent& event) { events.push_back(event); });
    Recording recording = coordinator.portableSettings()->recording();
    recording.stopWhenLowBattery = true;
    coordinator.portableSettings()->setRecording(recording);
    coordinator.deviceManager()->setBatteryLevel(0.05f);
    coordinator.deviceManager()->setIsCharging(false);
    const QDir desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));

    test::PacedCaptureSource source(model, 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return model.intake().hasCompositedFrame(); }));
    model.toggleRecording(RecordActionSource::user);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, RecordingEvent::Kind::recordingPreCheckFailed);
    EXPECT_EQ(events[0].message(), PreRecordCheckError::of(PreRecordCheckError::Case::batteryLow).description());
    EXPECT_EQ(model.recordButtonState(), RecordButtonState::stopped);
    EXPECT_TRUE(desktop.entryList({QStringLiteral("*.mov")}, QDir::Files).isEmpty());

    coordinator.deviceManager()->setIsCharging(true);
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::started; }));
    // A file is kept once it holds a picture.
    ASSERT_TRUE(test::waitForRecordedPicture(model));
    model.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(test::spinUntil([&] { return model.recordButtonState() == RecordButtonState::stopped; }));
    EXPECT_EQ(desktop.entryList({QStringLiteral("*.mov")}, QDir::Files).size(), 1);
}

} // namespace
} // namespace kestrin
