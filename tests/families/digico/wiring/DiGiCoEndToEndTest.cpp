// The whole road of a DiGiCo console's changes: the coordinator's DiGiCo
// handler mirrors a fake console on liblo; the console renames a channel,
// moves its fader and recalls a snapshot; the channel, snapshot and strip
// widgets draw them and the recording engine burns them into the movie,
// which ffmpeg decodes and the frame is compared with the widgets' layers.
#include "app/AppCoordinator.h"
#include "families/digico/model/DiGiCoConnection.h"
#include "families/digico/model/DiGiCoConnectionHandler.h"
#include "families/digico/widgets/DiGiCoStripWidget.h"
#include "families/digico/widgets/DiGiCoStripWidgetHandler.h"
#include "families/digico/widgets/DiGiCoTextWidgetHandlers.h"
#include "families/digico/widgets/DiGiCoTextWidgets.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"
#include "support/peers/DiGiCoConsolePeer.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace di_gi_co_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using B = DiGiCoBusType;

constexpr int width = 320;
constexpr int height = 270;

using DiGiCoEndToEndTest = test::EndToEndHomeTest;

DiGiCoConsole consoleWith(const std::string& name, double decibels, std::int64_t snapshot, const std::string& title) {
    DiGiCoConsole c;
    c.channelCounts[B::input] = 16;
    c.channels[DiGiCoStateKey::channel(B::input, 3)] = DiGiCoChannel{B::input, 3, name, decibels, false, false};
    c.snapshot = DiGiCoSnapshot{snapshot, 100 + snapshot, title, std::nullopt};
    return c;
}

TEST_F(DiGiCoEndToEndTest, ARenamedChannelAMovedFaderAndARecalledSnapshotAreBurntIntoTheMovie) {
    const auto receivePort = test::freeUdpPort();
    test::DiGiCoConsolePeer console(receivePort);
    console.fill(16);

    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    const auto digico = std::dynamic_pointer_cast<DiGiCoConnection>(document->addConnection(ConnectionKind::digico));
    ASSERT_TRUE(digico);
    digico->setHostname(QStringLiteral("127.0.0.1"));
    digico->setSendPort(console.port());
    digico->setReceivePort(receivePort);
    digico->setEnabled(true);
    const auto handlers = network->handlers(ConnectionKind::digico);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<DiGiCoConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto channel = DiGiCoChannelWidget::make(true, QPointF(10, 10), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    channel->connection()->setConnectionId(digico->id());
    channel->setChannelNumber(3);
    auto snapshot = DiGiCoSnapshotWidget::make(true, QPointF(10, 90), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    snapshot->connection()->setConnectionId(digico->id());
    auto strip = DiGiCoStripWidget::make(true, QPointF(10, 140), QSizeF(300, 120), WidgetAlignment::topLeading, true);
    strip->connection()->setConnectionId(digico->id());
    auto stripSettings = strip->settings();
    stripSettings.busType = WidgetDiGiCoBusType::input;
    strip->setSettings(stripSettings);
    strip->addChannelSlot();
    strip->addChannelSlot();
    strip->slots()[1]->setChannelNumber(3);
    strip->slots()[2]->setChannelNumber(2);
    const std::vector<std::shared_ptr<Widget>> widgets{channel, snapshot, strip};
    for (const auto& w : widgets) w->setComposition(composition.get());
    composition->setWidgets(widgets);
    composition->setWidgetsZOrder({channel->id(), snapshot->id(), strip->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return digico->info().status() == ConnectionStatus::connected(); }, 10s));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString before = QStringLiteral("Input 3 -10.00 dB");
    ASSERT_TRUE(spinUntil([&] { return test::feedText<DiGiCoChannelWidgetHandler>(*feeds, digico->id()) == before; }, 10s))
        << test::feedText<DiGiCoChannelWidgetHandler>(*feeds, digico->id()).toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            return test::feedText<DiGiCoSnapshotWidgetHandler>(*feeds, digico->id()) ==
                   snapshotNumberText(101) + QStringLiteral(" Walk in");
        }))
        << "the console's 101 is snapshot 1.01";

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    console.rename("Input_Channels", 3, "Lead vox");
    console.moveFader("Input_Channels", 3, -4.5f);
    console.recall(2);
    const QString after = QStringLiteral("Lead vox -4.50 dB");
    ASSERT_TRUE(spinUntil([&] { return test::feedText<DiGiCoChannelWidgetHandler>(*feeds, digico->id()) == after; }, 10s))
        << test::feedText<DiGiCoChannelWidgetHandler>(*feeds, digico->id()).toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            return test::feedText<DiGiCoSnapshotWidgetHandler>(*feeds, digico->id()) ==
                   snapshotNumberText(102) + QStringLiteral(" Act one");
        },
        10s));
    spinFor(1000ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto drawn = [&](Widget& widget, const DiGiCoConsole& state) {
        return test::referenceLayer(widget, Resolution(width, height),
                                    [&](WidgetHandler& h) { dynamic_cast<WidgetDiGiCoHandler&>(h).update(state); });
    };
    const auto changed = consoleWith("Lead vox", -4.5, 2, "Act one");
    const auto former = consoleWith("Input 3", -10.0, 1, "Walk in");
    const auto channelNow = drawn(*channel, changed);
    const auto channelBefore = drawn(*channel, former);
    ASSERT_TRUE(channelNow && channelBefore);
    test::expectFrameShowsCue(frame, *channelNow, *channelBefore, "renamed channel at its new level");
    const auto snapshotNow = drawn(*snapshot, changed);
    const auto snapshotBefore = drawn(*snapshot, former);
    ASSERT_TRUE(snapshotNow && snapshotBefore);
    test::expectFrameShowsCue(frame, *snapshotNow, *snapshotBefore, "recalled snapshot");
    // The strip: channels 1, 3 and 2 of the inputs, the middle one moved and renamed.
    auto stripState = [&](const DiGiCoConsole& state) {
        auto full = state;
        for (const std::int64_t n : {1, 2})
            full.channels[DiGiCoStateKey::channel(B::input, n)] =
                DiGiCoChannel{B::input, n, "Input " + std::to_string(n), -10.0, false, false};
        return full;
    };
    const auto stripNow = drawn(*strip, stripState(changed));
    const auto stripBefore = drawn(*strip, stripState(former));
    ASSERT_TRUE(stripNow && stripBefore);
    test::expectFrameShowsCue(frame, *stripNow, *stripBefore, "moved fader in the strip");
}

} // namespace
} // namespace di_gi_co_end_to_end_test
} // namespace kestrin
