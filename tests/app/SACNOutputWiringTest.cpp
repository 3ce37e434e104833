// The application's sACN status output, as the running program wires it: a
// recording pulses slot 1, a snapshot flashes slot 2, a quit waits until the
// output has ended its stream, and an output switched on stays on.
#include "app/AppCoordinator.h"
#include "app/RecordingActionsControl.h"
#include "foundation/SupportRoot.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/network/services/SACNOutputConnection.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"
#include "support/GrantedAccess.h"
#include "support/PacedCaptureSource.h"
#include "support/SACNReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sacn_output_wiring_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Packet = test::SACNReceived;
using Service = AppCoordinator::ServicesRunning;

using test::GrantedAccess;

bool slot(const Packet& p, int n, int level) {
    return p.startCode == 0 && !p.terminated() && p.slots[std::size_t(n - 1)] == level;
}

class SACNOutputWiringTest : public test::DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        coordinator = std::make_unique<AppCoordinator>();
        coordinator->setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<GrantedAccess>()));
        coordinator->recordingModel()->setStartupDelay(20ms);
        coordinator->recordingModel()->setActiveVideoFrameRate(std::pair{30, 1});
        AppCoordinator::ApplicationHooks hooks;
        hooks.terminate = [this] {
            if (coordinator->shouldTerminate() != AppCoordinator::TerminationReply::terminateNow) return;
            ++terminations;
            wire->readPending();
            const auto seen = wire->packets(0x00);
            endedBeforeTermination =
                int(std::count_if(seen.begin(), seen.end(), [](const Packet& p) { return p.terminated(); }));
        };
        coordinator->setApplicationHooks(std::move(hooks));
        auto& output = coordinator->portableSettings()->sACNOutputConnection();
        output.setEnabled(true);
        output.setInterface(QStringLiteral("lo"));
        // Each test its own universe: test processes run side by side on one loopback.
        output.setUniverseNumber(universe());
        output.setPriority(90);
        wire = std::make_unique<test::SACNReceiver>(universe());
    }
    void TearDown() override {
        source.reset();
        coordinator->stop(true);
        spinFor(50ms);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }
    static std::uint16_t universe() {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return name.rfind("AQuit", 0) == 0 ? 922 : 921;
    }
    bool startTransmitting() {
        coordinator->start(false);
        return spinUntil([&] { return coordinator->isServiceRunning(Service::sACNOutput); }) &&
               wire->waitFor([](const Packet& p) { return slot(p, 1, 1); });
    }
    RecordingModel& model() const { return *coordinator->recordingModel(); }

    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<test::SACNReceiver> wire;
    std::unique_ptr<test::PacedCaptureSource> source;
    int terminations = 0;
    int endedBeforeTermination = -1;
};

TEST_F(SACNOutputWiringTest, ARecordingPulsesSlotOneAndASnapshotFlashesSlotTwo) {
    ASSERT_TRUE(wire->isListening());
    ASSERT_TRUE(startTransmitting());
    EXPECT_TRUE(spinUntil(
        [&] { return coordinator->portableSettings()->sACNOutputConnection().status() == ConnectionStatus::listening(); }));
    source = std::make_unique<test::PacedCaptureSource>(model(), 160, 120, /*withAudio=*/false);
    ASSERT_TRUE(spinUntil([&] { return model().intake().hasCompositedFrame(); }));

    model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return model().recordButtonState() == RecordButtonState::started; }, 5000ms));
    EXPECT_TRUE(wire->waitFor([](const Packet& p) { return p.startCode == 0 && p.slots[0] > 100; }))
        << "slot 1 fades while the movie is written";
    model().toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return model().recordButtonState() == RecordButtonState::stopped; }, 5000ms));
    wire->clear();
    // The change itself may have gone out before the clear: the keep-alive
    // (every 800 ms) repeats it.
    EXPECT_TRUE(wire->waitFor([](const Packet& p) { return slot(p, 1, 1); }, 2000ms)) << "idle again";

    RecordingActionsControl actions(model());
    actions.takeSnapshot();
    EXPECT_TRUE(wire->waitFor([](const Packet& p) { return slot(p, 2, 255); }));
    EXPECT_TRUE(wire->waitFor([](const Packet& p) { return slot(p, 2, 0); }, 1000ms));
}

TEST_F(SACNOutputWiringTest, AQuitEndsOnlyAfterTheOutputHasEndedItsStream) {
    ASSERT_TRUE(wire->isListening());
    ASSERT_TRUE(startTransmitting());
    ASSERT_EQ(coordinator->activeServices(), unsigned(Service::sACNOutput));
    // The set-up's edits reach the running output once they are quiet, on a
    // slow build after it started, and may end and begin its stream again:
    // only the stream that runs from then on is counted.
    spinFor(2 * SACNOutputConnection::changeInterval);
    wire->clear();
    ASSERT_TRUE(wire->waitFor([](const Packet& p) { return p.startCode == 0 && !p.terminated(); }));

    coordinator->quit();
    EXPECT_EQ(terminations, 0) << "the output was still transmitting";
    ASSERT_TRUE(spinUntil([&] { return terminations >= 1; }));
    EXPECT_EQ(endedBeforeTermination, 3) << "the stream's three terminated packets went out first";
    EXPECT_EQ(coordinator->activeServices(), 0u);
}

// The operator switches the output on in one run; the next run of the
// program transmits from its start, with the saved settings.
class SACNOutputRestartTest : public test::DesktopHomeTest {
protected:
    static constexpr std::uint16_t universe = 923;
    void SetUp() override {
        DesktopHomeTest::SetUp();
        // The first run starts from a new show, not from one an earlier test saved.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(supportRootDirectory(), ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
    void TearDown() override {
        if (coordinator) coordinator->stop(true);
        spinFor(50ms);
        coordinator.reset();
        DesktopHomeTest::TearDown();
    }
    std::unique_ptr<AppCoordinator> coordinator;
};

TEST_F(SACNOutputRestartTest, ASavedEnabledOutputTransmitsAgainAtTheNextStart) {
    test::SACNReceiver wire(universe);
    ASSERT_TRUE(wire.isListening());
    coordinator = std::make_unique<AppCoordinator>();
    coordinator->start(false);
    auto* output = &coordinator->portableSettings()->sACNOutputConnection();
    EXPECT_EQ(output->status(), ConnectionStatus::disabled());
    int saves = 0;
    coordinator->portableSettings()->setSaveHandler([&] { ++saves; });
    output->setInterface(QStringLiteral("lo"));
    output->setUniverseNumber(universe);
    output->setPriority(77);
    output->setEnabled(true);
    // Handed on once the edits are quiet: the running output starts, then the show is saved.
    ASSERT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0 && !p.terminated(); }));
    // The status reaches the main thread after the first packet may have.
    EXPECT_TRUE(spinUntil([&] { return output->status() == ConnectionStatus::listening(); }));
    ASSERT_TRUE(spinUntil([&] { return saves >= 1; }));
    coordinator->stop(true);
    ASSERT_TRUE(spinUntil([&] { return !coordinator->isServiceRunning(Service::sACNOutput); }));
    coordinator.reset();

    wire.clear();
    coordinator = std::make_unique<AppCoordinator>();
    output = &coordinator->portableSettings()->sACNOutputConnection();
    EXPECT_TRUE(output->enabled());
    EXPECT_EQ(output->universeNumber(), universe);
    EXPECT_EQ(output->status(), ConnectionStatus::initialized());
    coordinator->start(false);
    ASSERT_TRUE(spinUntil([&] { return coordinator->isServiceRunning(Service::sACNOutput); }));
    EXPECT_TRUE(spinUntil([&] { return output->status() == ConnectionStatus::listening(); }));
    EXPECT_TRUE(wire.waitFor([](const Packet& p) { return p.startCode == 0 && !p.terminated() && p.priority == 77; }))
        << "the next run transmits the saved universe at the saved priority";
}

TEST_F(SACNOutputRestartTest, ANewShowWithTheOutputOffLetsAQuitEndOnceTheOldStreamHasEnded) {
    test::SACNReceiver wire(universe);
    ASSERT_TRUE(wire.isListening());
    coordinator = std::make_unique<AppCoordinator>();
    int terminations = 0;
    AppCoordinator::ApplicationHooks hooks;
    hooks.terminate = [&] {
        if (coordinator->shouldTerminate() == AppCoordinator::TerminationReply::terminateNow) ++terminations;
    };
    coordinator->setApplicationHooks(std::move(hooks));
    coordinator->start(false);
    auto& output = coordinator->portableSettings()->sACNOutputConnection();
    output.setInterface(QStringLiteral("lo"));
    output.setUniverseNumber(universe);
    output.setEnabled(true);
    ASSERT_TRUE(spinUntil([&] { return coordinator->isServiceRunning(Service::sACNOutput); }));

    // The new show has the output off: its old stream ends, nothing else runs.
    ASSERT_TRUE(coordinator->portableSettings()->newSettingsFile());
    EXPECT_FALSE(output.enabled());
    EXPECT_TRUE(spinUntil([&] { return !coordinator->isServiceRunning(Service::sACNOutput); }))
        << "the replaced output's end must clear its running member";
    coordinator->quit();
    EXPECT_TRUE(spinUntil([&] { return terminations == 1; })) << "a quit must not wait for an output that ended";
}

} // namespace
} // namespace sacn_output_wiring_test
} // namespace kestrin
