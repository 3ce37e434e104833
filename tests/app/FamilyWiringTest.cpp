// The coordinator runs every registered family wiring once as it is made,
// and the context it hands them follows the application and outlives it
// safely.
#include "app/AppCoordinator.h"
#include "app/FamilyWiring.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnectionServices.h"
#include "families/midi/model/MIDIActionsInputs.h"
#include "models/network/services/MIDIService.h"
#include "models/recording/CaptureSourceEngine.h"
#include "models/recording/RecordingModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrin {
namespace {

// A family registered for this test only; it keeps every context it was given.
class FamilyWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        FamilyWirings::add("test family", [this](const std::shared_ptr<FamilyWiringContext>& context) {
            contexts.push_back(context);
            seenNetwork = &context->networkModel();
        });
    }
    void TearDown() override { FamilyWirings::remove("test family"); }

    std::vector<std::shared_ptr<FamilyWiringContext>> contexts;
    NetworkModel* seenNetwork = nullptr;
};

TEST_F(FamilyWiringTest, EachFamilyIsWiredOnceWithAContextThatFollowsTheCoordinator) {
    auto coordinator = std::make_unique<AppCoordinator>();
    ASSERT_EQ(contexts.size(), 1u);
    const auto context = contexts.front();
    EXPECT_EQ(seenNetwork, coordinator->networkModel());
    EXPECT_EQ(&context->oscActionsProcessor(), &coordinator->oscActionsProcessor());
    EXPECT_EQ(context->portableSettings(), coordinator->portableSettings());
    EXPECT_EQ(context->recordingModel(), coordinator->recordingModel());
    EXPECT_TRUE(context->isCoordinatorAlive());

    // The registered families handed their services to the network model.
    auto* network = coordinator->networkModel();
    EXPECT_NE(network->service<EosConnectionServices>(), nullptr);
    EXPECT_NE(network->service<MIDIActionsInputs>(), nullptr);
    EXPECT_NE(network->service<MIDIService>(), nullptr);

    // Answers as the application stands at the call.
    EXPECT_FALSE(context->isRecording());
    coordinator->recordingModel()->modifyState([](RecordingModelState& state) { state.recording = true; });
    EXPECT_TRUE(context->isRecording());
    coordinator->recordingModel()->modifyState([](RecordingModelState& state) { state.recording = false; });
    EXPECT_FALSE(context->isSettingsInFront());
    coordinator->setActiveDisplay(AppCoordinator::Display::settings);
    EXPECT_TRUE(context->isSettingsInFront());
    // The camera and microphone source's audio inputs, as last listed.
    ASSERT_NE(coordinator->captureSourceEngine(), nullptr);
    coordinator->captureSourceEngine()->updateAudioCaptureDevices(
        CaptureFramework::avFoundation, {DiscoveredAudioDevice::fromAvFoundation(QStringLiteral("pipe"), QStringLiteral("Pipe"), {})});
    const auto inputs = context->captureAudioDevices();
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs.front().device.uniqueId, QStringLiteral("pipe"));
    // A replaced recording model is the one a family reaches.
    coordinator->setRecordingModel(std::make_unique<RecordingModel>(coordinator->recordingModelConfig()));
    EXPECT_EQ(context->recordingModel(), coordinator->recordingModel());

    // A family's function that outlives the coordinator finds nothing.
    coordinator.reset();
    EXPECT_FALSE(context->isCoordinatorAlive());
    EXPECT_EQ(context->portableSettings(), nullptr);
    EXPECT_EQ(context->recordingModel(), nullptr);
    EXPECT_TRUE(context->captureAudioDevices().empty());
    EXPECT_FALSE(context->isRecording());
    EXPECT_FALSE(context->isSettingsInFront());
}

} // namespace
} // namespace kestrin
