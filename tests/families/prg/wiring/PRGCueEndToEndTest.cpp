// The whole road of one PRG cue: a stand-in console laid out from the
// console's datagram format multicasts cue 12.5 out of v0, the
// coordinator's PRG handler reads it, the cue widget draws it and the
// recording engine burns it into the movie, which ffmpeg decodes; the
// elapsed widget counts from the cue's arrival in the recorded pictures. A
// flood of datagrams cut short changes nothing.
#include "app/AppCoordinator.h"
#include "families/prg/model/PRGConnection.h"
#include "families/prg/model/PRGConnectionHandler.h"
#include "families/prg/widgets/PRGCueWidget.h"
#include "families/prg/widgets/PRGCueWidgetHandler.h"
#include "families/prg/widgets/PRGElapsedWidget.h"
#include "families/prg/widgets/PRGElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "app/cuefeeds/ElapsedFrames.h"
#include "models/layout/TextHandlerFixture.h"
#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/peers/PRGConsolePeer.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;
// A console and group of its own: test programs run side by side.
constexpr std::int64_t console = 5;
constexpr const char* group = "224.168.100.25";

class PRGCueEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(PRGCueEndToEndTest, ACueFromTheConsoleIsBurntIntoTheMovieAndTheElapsedTimeCounts) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    const auto prg = std::dynamic_pointer_cast<PRGConnection>(document->addConnection(ConnectionKind::prg));
    ASSERT_TRUE(prg);
    prg->setInterface(QStringLiteral("v0"));
    prg->setHostname(QString::fromLatin1(group));
    prg->setConsoleNumber(console);
    prg->setEnabled(true);
    const auto handlers = network->handlers(ConnectionKind::prg);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<PRGConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = PRGCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(prg->id());
    widget->setStyle(PRGCueWidget::Style::cueNumberLabel);
    widget->setComposition(composition.get());
    // Whole seconds alone and large, so each recorded picture names one.
    auto elapsed = PRGElapsedWidget::make(true, QPointF(10, 90), QSizeF(200, 40), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(prg->id());
    test::setCustomPiecesOf(*elapsed, {std::int64_t(PRGElapsedCustomComponent::mmss)});
    elapsed->setStyle(PRGElapsedWidget::Style::custom);
    elapsed->textFormat()->setFontSize({144});
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, elapsed});
    composition->setWidgetsZOrder({widget->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.snapshotImage(); }, 10s));
    document->activateComposition(composition->id(), std::nullopt);

    coordinator.compositionModel()->start();
    handler->restart();
    ASSERT_TRUE(spinUntil([&] { return prg->info().status() == ConnectionStatus::listening(); }))
        << plainText(prg->info().status());
    ASSERT_TRUE(spinUntil([&] { return prg->multicastReady(); }));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    test::MulticastSender sender("192.0.2.1");
    const auto port = static_cast<std::uint16_t>(prg->port());
    test::PRGConsoleDatagram datagram;
    datagram.cueHundredths = 1250;
    datagram.description = "Go";
    ASSERT_TRUE(spinUntil(
        [&] {
            sender.send(group, port, datagram.bytes());
            return handler->state().cue.has_value();
        },
        10s));
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const QString cueText = localized("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE") + QStringLiteral(" 12.5 Go");
    ASSERT_TRUE(spinUntil([&] { return test::feedText<PRGCueWidgetHandler>(*feeds, prg->id()) == cueText; }))
        << test::feedText<PRGCueWidgetHandler>(*feeds, prg->id()).toStdString();

    // A flood of datagrams cut short, of another cue: dropped and counted.
    test::PRGConsoleDatagram other = datagram;
    other.cueHundredths = 9900;
    other.description = "Other";
    for (int i = 0; i < 200; ++i) sender.send(group, port, other.bytes().substr(0, std::size_t(i % 139)));
    spinFor(300ms);
    EXPECT_EQ(test::feedText<PRGCueWidgetHandler>(*feeds, prg->id()), cueText);

    spinFor(2500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();
    EXPECT_GT(handler->refusedDatagramCount(), 0u);

    const QString movie = recording.lastRecordingPath();
    const QImage frame = test::lastMovieFrame(movie, home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << movie.toStdString();
    const auto cue = handler->state().cue;
    ASSERT_TRUE(cue);
    const auto drawn = test::referenceLayer(*widget, Resolution(width, height),
                                            [&](WidgetHandler& h) { dynamic_cast<WidgetPRGCueHandler&>(h).update(*cue); });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    test::expectFrameShowsCue(frame, *drawn, *waiting, "12.5");

    test::expectMovieCountsSeconds(movie, home_, *elapsed, Resolution(width, height), 4, 2,
                                   [](WidgetHandler& h, int seconds) {
                                       auto& e = dynamic_cast<PRGElapsedWidgetHandler&>(h);
                                       const PRGTime start{};
                                       e.setClock([=] { return start + std::chrono::seconds(seconds) + 500ms; });
                                       e.update(PRGCueProvider{QStringLiteral("1"), start, QString(), std::nullopt});
                                       e.tick({});
                                   });
}

} // namespace
} // namespace kestrin
