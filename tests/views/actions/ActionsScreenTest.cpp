// The actions page through the real coordinator: a new show listens on no
// actions port; an OSC source added on the page listens on 3049 and a
// console's "/kestrin/record/start" (liblo's oscsend) starts the recording;
// a timecode range typed on the page reaches the timecode actions processor.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/actions/OSCActionsConnection.h"
#include "models/device/DeviceSettings.h"
#include "models/actions/TimecodeActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "views/actions/ActionsButtons.h"
#include "views/actions/OSCActionsConnectionEditor.h"
#include "views/actions/SettingsActions.h"
#include "views/actions/TimecodeActionsEditor.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"

#include "support/Fixtures.h"
#include "support/OwnNetworkNamespace.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

class ActionsScreenTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator_ = std::make_unique<AppCoordinator>();
        coordinator_->loadDeviceSettings();
        auto& model = *coordinator_->recordingModel();
        model.setStartupDelay(20ms);
        model.setActiveVideoFrameRate(std::pair{30, 1});
        scene_ = std::make_unique<SceneViewModel>(folder() / "DeviceNavigation.dat", nullptr);
    }
    void TearDown() override {
        source_.reset();
        list_.reset();
        detail_.reset();
        scene_.reset();
        coordinator_->stop(true);
        coordinator_->networkModel()->stop(true);
        test::spinFor(20ms);
        coordinator_.reset();
        DesktopHomeTest::TearDown();
    }
    PortableSettings& document() const { return *coordinator_->portableSettings(); }
    RecordingModel& recording() const { return *coordinator_->recordingModel(); }
    void startModels() {
        coordinator_->start(false);
        ASSERT_TRUE(test::spinUntil([&] { return coordinator_->status() == AppCoordinator::allModelsRunning; }, 10000ms))
            << "status " << coordinator_->status();
    }
    void showPage() {
        list_ = std::make_unique<SettingsActions>(*scene_, document(), &recording());
        detail_ = std::make_unique<SettingsActionsDetail>(*scene_, document(), coordinator_->networkModel());
        list_->show();
        detail_->show();
    }

    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    std::unique_ptr<SettingsActions> list_;
    std::unique_ptr<SettingsActionsDetail> detail_;
    std::unique_ptr<test::PacedCaptureSource> source_;
};

TEST_F(ActionsScreenTest, AnOSCSourceAddedOnThePageStartsTheRecordingOnRecordStart) {
    // Port 3049 is the default of every new source: other programs of the
    // suite listen on it too, and would take the console's datagrams.
    if (test::ranInOwnNetworkNamespace()) return;
    startModels();
    const auto port = static_cast<std::uint16_t>(OSCActionsConnection::defaultPort);
    // A new show (File > New) listens on no actions port.
    coordinator_->deviceSettings()->setNeedsSave(false);
    coordinator_->newSettingsFile(false);
    ASSERT_TRUE(test::spinUntil([&] {
        return document().actionsConnections().empty() &&
               coordinator_->networkModel()->handlers(ActionsConnectionKind::osc).empty();
    }, 10000ms));
    EXPECT_TRUE(coordinator_->networkModel()->handlers(ActionsConnectionKind::osc).empty());
    EXPECT_TRUE(test::udpPortFree(port));

    showPage();
    source_ = std::make_unique<test::PacedCaptureSource>(recording(), 160, 120, false);
    ASSERT_TRUE(test::spinUntil([&] { return recording().intake().hasCompositedFrame(); }));

    // The add menu's OSC entry: the new source is selected and its editor opens.
    QAction* oscEntry = nullptr;
    const auto& kinds = ActionsConnectionKinds::sortedByTitle();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == ActionsConnectionKind::osc) oscEntry = list_->addButton()->entries()[i];
    ASSERT_NE(oscEntry, nullptr);
    ASSERT_TRUE(oscEntry->isEnabled());
    oscEntry->trigger();
    ASSERT_EQ(document().actionsConnections().size(), 1u);
    const auto added = document().actionsConnections().front();
    EXPECT_EQ(scene_->settingsActionsItems(), std::set{SettingsActionsItem::connection(added->id())});
    auto* editor = qobject_cast<OSCActionsConnectionEditor*>(detail_->currentEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->portField()->lineEdit()->text(), QStringLiteral("3049"));
    // A UDP source shows neither host, interface nor OSC version.
    EXPECT_TRUE(editor->hostRow()->isHidden());
    EXPECT_TRUE(editor->versionRow()->isHidden());

    ASSERT_TRUE(test::spinUntil([&] { return !test::udpPortFree(port); }, 20000ms)) << "nothing listens on 3049";
    // What a console sends, asked again until the recording model acts on it.
    ASSERT_TRUE(test::spinUntil(
        [&, next = std::chrono::steady_clock::now()]() mutable {
            if (recording().recordButtonState() == RecordButtonState::started) return true;
            if (std::chrono::steady_clock::now() >= next) {
                QProcess::execute(QStringLiteral("oscsend"),
                                  {QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("/kestrin/record/start")});
                next += 500ms;
            }
            return false;
        },
        15000ms))
        << "/kestrin/record/start from oscsend did not start the recording";
    ASSERT_TRUE(test::spinUntil(
        [&, next = std::chrono::steady_clock::now()]() mutable {
            if (recording().recordButtonState() == RecordButtonState::stopped) return true;
            if (std::chrono::steady_clock::now() >= next) {
                QProcess::execute(QStringLiteral("oscsend"),
                                  {QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("/kestrin/record/stop")});
                next += 500ms;
            }
            return false;
        },
        15000ms));
}

TEST_F(ActionsScreenTest, ATimecodeRangeTypedOnThePageReachesTheProcessor) {
    startModels();
    showPage();
    scene_->setSettingsActionsItems({SettingsActionsItem::timecode()});
    auto* editor = qobject_cast<TimecodeActionsEditor*>(detail_->currentEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return editor->enabledToggle()->isVisible(); }));
    QTest::mouseClick(editor->enabledToggle(), Qt::LeftButton);
    QTest::mouseClick(editor->addRangeButton(), Qt::LeftButton);
    ASSERT_EQ(editor->ranges().size(), 1u);
    auto* range = editor->ranges().front();
    EXPECT_EQ(range->startField()->text(), QStringLiteral("01:00:00"));
    EXPECT_EQ(range->endField()->text(), QStringLiteral("02:00:00"));

    // Typed, then Return: the start is committed in its normal form.
    range->startField()->setFocus();
    range->startField()->selectAll();
    QTest::keyClicks(range->startField(), QStringLiteral("1:2:3"));
    QTest::keyClick(range->startField(), Qt::Key_Return);
    EXPECT_EQ(range->startField()->text(), QStringLiteral("01:02:03"));
    // A text with four numbers puts the last valid end back.
    range->endField()->setFocus();
    range->endField()->selectAll();
    QTest::keyClicks(range->endField(), QStringLiteral("1:2:3:4"));
    QTest::keyClick(range->endField(), Qt::Key_Return);
    EXPECT_EQ(range->endField()->text(), QStringLiteral("02:00:00"));
    EXPECT_FALSE(range->endMarkedInvalid());

    const TimecodeActionsSettings expected{true, TimecodeStart::record, 0, TimecodeStop::noChange, 1000,
                                           {TimecodeRange{{1, 2, 3}, {2, 0, 0}}}};
    EXPECT_TRUE(test::spinUntil([&] { return coordinator_->timecodeActionsProcessor().settings() == expected; }, 5000ms))
        << "the processor has not taken the range";

    // An end before the start is shown in red, and the processor leaves it out.
    range->endField()->setFocus();
    range->endField()->selectAll();
    QTest::keyClicks(range->endField(), QStringLiteral("0:30"));
    QTest::keyClick(range->endField(), Qt::Key_Return);
    EXPECT_TRUE(range->endMarkedInvalid());
    auto without = expected;
    without.ranges.clear();
    EXPECT_TRUE(test::spinUntil([&] { return coordinator_->timecodeActionsProcessor().settings() == without; }, 5000ms));

    // Its delete button takes it out of the list.
    QTest::mouseClick(range->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(document().actions().timecodeRanges.empty());
    EXPECT_TRUE(test::spinUntil([&] { return editor->ranges().empty(); }));

    // The delays' captions count seconds in the singular and the plural.
    auto actions = document().actions();
    actions.timecodeStartDelay = 1000;
    actions.timecodeStop = TimecodeStop::stop;
    actions.timecodeStopDelay = 2000;
    document().setActions(actions);
    EXPECT_EQ(editor->startDelayRow()->captionLabel()->text(),
              QStringLiteral("Recording starts 1 second after timecode enters a range."));
    EXPECT_EQ(editor->stopRow()->captionLabel()->text(), QStringLiteral("Recording stops 2 seconds after timecode stops."));
}

} // namespace
} // namespace kestrin
