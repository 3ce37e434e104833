// A linear-timecode connection on an NDI sender in the running application:
// the coordinator's NDI source (the fake runtime, clocked) makes the
// handler's audio receiver, and the sender's audio reaches the handler, which
// tells the recording side how many channels it hears.
#include "app/AppCoordinator.h"
#include "families/ltc/model/LTCConnection.h"
#include "families/ltc/model/LTCConnectionHandler.h"
#include "models/capture/ndi/NDIModel.h"
#include "models/device/DeviceSettings.h"
#include "models/device/PermissionsModel.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/PortableSettings.h"

#include "support/FakeNdiRuntimeControls.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

using LTCNDIWiringTest = test::FakeNdiRuntimeHomeTest;

TEST_F(LTCNDIWiringTest, TheSendersAudioReachesTheHandlerThroughItsOwnReceiver) {
    test::FakeNdiRuntimeControls runtime(KESTRIN_FAKE_NDI_RUNTIME);
    ASSERT_TRUE(runtime.loaded()) << "the fake NDI runtime did not load";
    runtime.useClock(true);
    const AudioCaptureDevice sender{CaptureFramework::ndi, QStringLiteral("Runtime sender (1)"), true, {QString(), 0}};
    DeviceSettings settings;
    AppCoordinator coordinator;
    ASSERT_NE(coordinator.ndiModel(), nullptr);
    coordinator.setPermissionsModel(std::make_unique<PermissionsModel>(std::make_shared<test::GrantedAccess>()));
    coordinator.setDeviceSettings(&settings);
    coordinator.start(false);
    auto* ndi = coordinator.ndiModel();
    ASSERT_TRUE(test::spinUntil([&] { return ndi->discoveredAudioDevice(sender).has_value(); }, 10s));

    auto connection = std::dynamic_pointer_cast<LTCConnection>(
        coordinator.portableSettings()->addConnection(ConnectionKind::linearTimecode));
    ASSERT_TRUE(connection);
    connection->setAudioCaptureDevice(sender);
    connection->setEnabled(true);
    const auto handlers = coordinator.networkModel()->handlers(ConnectionKind::linearTimecode);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<LTCConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);
    handler->start();
    ASSERT_EQ(connection->info().status(), ConnectionStatus::listening());
    ASSERT_TRUE(handler->ndiReceiver());
    // The recording's own NDI receivers are not touched.
    EXPECT_EQ(ndi->audioReceiver(), nullptr);

    const auto& view = coordinator.recordingModel()->view();
    const auto heardTwoChannels = [&] { return view.observedAudioChannelCount(sender) == std::optional<std::int64_t>(2); };
    EXPECT_TRUE(test::spinUntil(heardTwoChannels, 10s));

    handler->stop();
    EXPECT_FALSE(handler->ndiReceiver());
    coordinator.stop(true);
    test::spinFor(50ms);
}

} // namespace
} // namespace kestrin
