// The whole road of an sACN level: OLA (olad's E1.31 output, fed by
// ola_streaming_client) sends levels on a universe, the coordinator's sACN
// input reads them, the sACN level widget draws the level of its address
// and the recording engine burns it into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "families/sacn/model/SACNConnectionHandler.h"
#include "families/sacn/widgets/SACNWidget.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace sacn_level_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class SACNLevelEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(SACNLevelEndToEndTest, OLAsLevelIsBurntIntoTheNextFrames) {
    const char* base = std::getenv("KESTRIN_TEST_OLA_OUTPUT_UNIVERSE");
    const char* receive = std::getenv("KESTRIN_TEST_OLA_RECEIVE_INTERFACE");
    if (!base || !receive) GTEST_SKIP() << "the test services did not start olad (Debian package ola)";
    // The last of olad's output universes: the input handler's tests take the others.
    const auto universe = static_cast<std::uint16_t>(std::atoi(base) + 3);
    const auto olaSends = [&](const std::string& levels) {
        return test::runProgram({"ola_streaming_client", "-u", std::to_string(universe), "-d", levels}, 5s).exitCode == 0;
    };

    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    auto input = std::dynamic_pointer_cast<SACNConnection>(document->addConnection(ConnectionKind::sACN));
    ASSERT_TRUE(input);
    input->setInterface(QString::fromLatin1(receive));
    input->setUniverse(universe);
    input->setEnabled(true);
    const auto handlers = network->handlers(ConnectionKind::sACN);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<SACNConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = SACNWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(input->id());
    widget->setAddress(2);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    network->applyConnectionSettings(input);
    ASSERT_TRUE(spinUntil([&] { return input->info().status() == ConnectionStatus::listening(); }, 5s));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    // Slot 2 at 128 of 255: 50%.
    ASSERT_TRUE(spinUntil([&] {
        olaSends("0,128,255");
        return test::feedText<SACNWidgetHandler>(*feeds, input->id()) == QStringLiteral("2: 50%");
    }, 15s)) << test::feedText<SACNWidgetHandler>(*feeds, input->id()).toStdString();
    EXPECT_EQ(handler->levels()[1], 128);

    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    sacn::Levels levels{};
    levels[1] = 128;
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetSACNHandler&>(h).update(levels);
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "2: 50%");
}

} // namespace
} // namespace sacn_level_end_to_end_test
} // namespace kestrin
