// The running application's Eos console discovery: made and wired by the
// coordinator, started with the network model, paced by the recording and
// the window in front.
#include "app/AppCoordinator.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "models/recording/RecordingModel.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace eos_discovery_wiring_test {
namespace {

TEST(EosDiscoveryWiring, TheCoordinatorsDiscoveryFollowsTheNetworkModelAndTheApplication) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto service = network->service<EosDiscoveryServiceLive>();
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->shouldDiscover()) << "no network model yet";

    network->start();
    EXPECT_EQ(service->networkModel(), network);
    ASSERT_TRUE(test::spinUntil([&] { return service->sequence() > 0; })) << "the first heartbeat runs at once";

    coordinator.setActiveDisplay(AppCoordinator::Display::settings);
    EXPECT_TRUE(service->shouldDiscover());
    coordinator.recordingModel()->modifyState([](RecordingModelState& state) { state.recording = true; });
    EXPECT_FALSE(service->shouldDiscover());
    coordinator.recordingModel()->modifyState([](RecordingModelState& state) { state.recording = false; });
    // With the main window in front only the heartbeat at sequence 0 asks.
    coordinator.setActiveDisplay(AppCoordinator::Display::preview);
    EXPECT_EQ(service->shouldDiscover(), service->sequence() == 0);

    network->stop(false);
    EXPECT_EQ(service->networkModel(), nullptr);
    coordinator.setActiveDisplay(AppCoordinator::Display::settings);
    EXPECT_FALSE(service->shouldDiscover());
}

} // namespace
} // namespace eos_discovery_wiring_test
} // namespace kestrin
