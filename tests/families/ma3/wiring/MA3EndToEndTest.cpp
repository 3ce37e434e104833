// The whole road of a grandMA3 console's messages: liblo's oscsend sends a
// cue start on sequence 3 of data pool 1 and a grand master fader move to
// the coordinator's grandMA3 handler on en-kt1; the cue, elapsed and master
// widgets draw them and the recording engine burns them into the movie,
// which ffmpeg decodes; a "/kestrin/record/stop" from the console stops the
// recording through the OSC actions.
#include "app/AppCoordinator.h"
#include "families/ma3/model/MA3ConnectionHandler.h"
#include "families/ma3/widgets/MA3CueWidget.h"
#include "families/ma3/widgets/MA3CueWidgetHandler.h"
#include "families/ma3/widgets/MA3ElapsedWidget.h"
#include "families/ma3/widgets/MA3ElapsedWidgetHandler.h"
#include "families/ma3/widgets/MA3MasterWidget.h"
#include "families/ma3/widgets/MA3MasterWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma3_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;
constexpr const char* kt1 = "192.0.2.2";

using MA3EndToEndTest = test::EndToEndHomeTest;

// The document's new grandMA3 connection, enabled on en-kt1 at a free port, and
// the handler the network model made for it.
struct Console {
    std::shared_ptr<MA3Connection> connection;
    std::uint16_t port = 0;
    std::shared_ptr<MA3ConnectionHandler> handler;
};

Console addConsole(AppCoordinator& coordinator) {
    Console console;
    console.connection = std::dynamic_pointer_cast<MA3Connection>(
        coordinator.portableSettings()->addConnection(ConnectionKind::ma3));
    if (!console.connection) return console;
    console.port = test::freeUdpPort();
    console.connection->setPort(console.port);
    console.connection->setInterface(QStringLiteral("en-kt1"));
    console.connection->setEnabled(true);
    const auto handlers = coordinator.networkModel()->handlers(ConnectionKind::ma3);
    EXPECT_EQ(handlers.size(), 1u);
    if (!handlers.empty()) console.handler = std::dynamic_pointer_cast<MA3ConnectionHandler>(handlers.front());
    return console;
}

// The widgets, bound to the console, in this drawing order as the active composition.
void showWidgets(PortableSettings& document, const Console& console, const std::vector<std::shared_ptr<Widget>>& widgets) {
    const auto composition = document.composition(document.addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    std::vector<QUuid> order;
    for (const auto& w : widgets) {
        if (auto* bound = w->connection()) bound->setConnectionId(console.connection->id());
        w->setComposition(composition.get());
        order.push_back(w->id());
    }
    composition->setWidgets(widgets);
    composition->setWidgetsZOrder(order);
    document.activateComposition(composition->id(), std::nullopt);
}

// The cue widget every test shows: Q, number and label of sequence 3.
std::shared_ptr<MA3CueWidget> sequenceThreeCueWidget() {
    auto widget = MA3CueWidget::make(true, QPointF(10, 10), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    widget->setSequence(3);
    widget->setStyle(MA3CueStyle::qNumberLabel);
    return widget;
}

// The live handlers running and the console's handler listening.
void startListening(AppCoordinator& coordinator, const Console& console) {
    coordinator.compositionModel()->start();
    console.handler->restart();
    ASSERT_TRUE(spinUntil([&] { return console.connection->info().status() == ConnectionStatus::listening(); }));
}

// One OSC message to the console's port from liblo's oscsend.
void oscsend(const Console& console, std::vector<std::string> message) {
    std::vector<std::string> args{"oscsend", kt1, std::to_string(console.port)};
    args.insert(args.end(), message.begin(), message.end());
    ASSERT_EQ(test::runProgram(args).exitCode, 0) << "oscsend (liblo-tools) must be installed";
}

// Sends the message until the console's cue widget shows the text.
bool cueShownAfter(const Console& console, ConnectionWidgetFeeds& feeds, const std::vector<std::string>& message,
                   const QString& shown) {
    return spinUntil([&] {
        oscsend(console, message);
        return test::feedText<MA3CueWidgetHandler>(feeds, console.connection->id()) == shown;
    }, 10s);
}

TEST_F(MA3EndToEndTest, ASequenceGoingToACueAndAMasterMovingAreBurntIntoTheMovie) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto console = addConsole(coordinator);
    const auto& ma3 = console.connection;
    const auto& handler = console.handler;
    ASSERT_TRUE(ma3 && handler);

    auto cueWidget = sequenceThreeCueWidget();
    auto elapsed = MA3ElapsedWidget::make(true, QPointF(10, 60), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    elapsed->setObserveDataPools(WidgetMA3ObserveDataPools::all);
    elapsed->setObserveSequences(WidgetMA3ObserveSequences::all);
    auto master = MA3MasterWidget::make(true, QPointF(10, 110), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    showWidgets(*coordinator.portableSettings(), console, {cueWidget, elapsed, master});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    ASSERT_NO_FATAL_FAILURE(startListening(coordinator, console));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto send = [&](std::vector<std::string> message) { oscsend(console, std::move(message)); };
    const QString cueText = localized("WIDGET_MA3_COMPONENT_FULL_Q_TITLE") + QStringLiteral("4 Intro");
    ASSERT_TRUE(spinUntil([&] {
        send({"/14.14.1.7.3", "sis", "Go+", "1", "Main;4 Intro"});
        return test::feedText<MA3CueWidgetHandler>(*feeds, ma3->id()) == cueText;
    }, 10s)) << test::feedText<MA3CueWidgetHandler>(*feeds, ma3->id()).toStdString();
    const MA3MasterSubtype grand = MA3GrandMaster::master;
    const QString masterText = label(MA3MasterType::grand) + " " + label(grand) + ": 55.5 " + unitLabel(grand);
    ASSERT_TRUE(spinUntil([&] {
        send({"/14.13.2.1", "sif", "FaderMaster", "3", "55.5"});
        return test::feedText<MA3MasterWidgetHandler>(*feeds, ma3->id()) == masterText;
    }, 10s)) << test::feedText<MA3MasterWidgetHandler>(*feeds, ma3->id()).toStdString();
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + QStringLiteral(": ");
    QString firstTime;
    EXPECT_TRUE(spinUntil([&] {
        const auto text = test::feedText<MA3ElapsedWidgetHandler>(*feeds, ma3->id());
        if (!text.startsWith(title)) return false;
        if (firstTime.isEmpty()) firstTime = text;
        return text != firstTime;
    })) << "the elapsed widget counts from the cue start";

    spinFor(1000ms);
    // The console stops the recording.
    ASSERT_TRUE(spinUntil([&] {
        send({"/kestrin/record/stop"});
        return recording.recordButtonState() == RecordButtonState::stopped;
    }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    MA3Sequence started;
    started.dataPoolNumber = 1;
    started.number = 3;
    started.cueInfo = QStringLiteral("Main;4 Intro");
    const auto cueDrawn = test::referenceLayer(*cueWidget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetMA3CueFeed&>(h).update(1, 3, started);
    });
    const auto cueWaiting = test::referenceLayer(*cueWidget, Resolution(width, height));
    ASSERT_TRUE(cueDrawn && cueWaiting);
    test::expectFrameShowsCue(frame, *cueDrawn, *cueWaiting, "Q4 Intro");

    MA3Master fader;
    fader.typeSubtype = {MA3MasterType::grand, grand, std::nullopt};
    fader.value = 55.5;
    const auto masterDrawn = test::referenceLayer(*master, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetMA3MasterFeed&>(h).update(fader.typeSubtype, fader);
    });
    const auto masterWaiting = test::referenceLayer(*master, Resolution(width, height));
    ASSERT_TRUE(masterDrawn && masterWaiting);
    test::expectFrameShowsCue(frame, *masterDrawn, *masterWaiting, "master 55.5");

    // The elapsed widget shows a running time, not its no-active warning. How
    // long the cue had run by the last frame depends on the machine's load,
    // so the closest of the whole seconds it may have reached is compared.
    std::shared_ptr<const CompositionLayer> elapsedDrawn;
    double closest = 1e9;
    for (int seconds = 1; seconds <= 30; ++seconds) {
        const auto drawn = test::referenceLayer(*elapsed, Resolution(width, height), [&](WidgetHandler& h) {
            auto& e = dynamic_cast<MA3ElapsedWidgetHandler&>(h);
            e.update(1, 3,
                     MA3ElapsedCue{QStringLiteral("Main;4 Intro"),
                                   std::chrono::steady_clock::now() - std::chrono::seconds(seconds) - 500ms, true});
            e.tick(std::chrono::system_clock::now());
        });
        if (!drawn) continue;
        const double difference = test::meanLayerDifference(frame, *drawn, drawn->frame.toRect().intersected(frame.rect()));
        if (difference < closest) closest = difference, elapsedDrawn = drawn;
    }
    const auto elapsedIdle = test::referenceLayer(*elapsed, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<MA3ElapsedWidgetHandler&>(h).tick(std::chrono::system_clock::now());
    });
    ASSERT_TRUE(elapsedDrawn && elapsedIdle);
    test::expectFrameShowsCue(frame, *elapsedDrawn, *elapsedIdle, "elapsed");
}

// A cue start in a bundle, as no console sends it, and one whose key
// function is not a text, as a console may: the first changes nothing, the
// second is the cue the movie shows.
TEST_F(MA3EndToEndTest, ABundleChangesNoWidgetAndACueStartWithAnUntypedKeyIsBurntIn) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    const auto console = addConsole(coordinator);
    const auto& ma3 = console.connection;
    const auto& handler = console.handler;
    ASSERT_TRUE(ma3 && handler);

    auto cueWidget = sequenceThreeCueWidget();
    auto master = MA3MasterWidget::make(true, QPointF(10, 110), QSizeF(300, 40), WidgetAlignment::topLeading, true);
    showWidgets(*coordinator.portableSettings(), console, {cueWidget, master});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    ASSERT_NO_FATAL_FAILURE(startListening(coordinator, console));
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));

    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto cueShown = [&] { return test::feedText<MA3CueWidgetHandler>(*feeds, ma3->id()); };
    const auto send = [&](std::vector<std::string> message) { oscsend(console, std::move(message)); };
    const QString q = localized("WIDGET_MA3_COMPONENT_FULL_Q_TITLE");
    ASSERT_TRUE(cueShownAfter(console, *feeds, {"/14.14.1.7.3", "sis", "Go+", "1", "Main;4 Intro"}, q + "4 Intro"))
        << cueShown().toStdString();

    // The bundle, then a master move that is handled after it.
    std::vector<std::uint8_t> message;
    const auto text = [&](const std::string& t) {
        message.insert(message.end(), t.begin(), t.end());
        message.push_back(0);
        while (message.size() % 4 != 0) message.push_back(0);
    };
    text("/14.14.1.7.3");
    text(",sis");
    text("Go");
    message.insert(message.end(), {0, 0, 0, 1});
    text("Main;9 Bundled");
    const std::string header("#bundle", 8);
    std::vector<std::uint8_t> bundle(header.begin(), header.end());
    bundle.insert(bundle.end(), {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(message.size())});
    bundle.insert(bundle.end(), message.begin(), message.end());
    const MA3MasterSubtype grand = MA3GrandMaster::master;
    const QString masterText = label(MA3MasterType::grand) + " " + label(grand) + ": 20 " + unitLabel(grand);
    ASSERT_TRUE(spinUntil([&] {
        test::sendDatagram(console.port, bundle, asio::ip::make_address(kt1));
        send({"/14.13.2.1", "sif", "FaderMaster", "3", "20"});
        return test::feedText<MA3MasterWidgetHandler>(*feeds, ma3->id()) == masterText;
    }, 10s));
    EXPECT_EQ(cueShown(), q + QStringLiteral("4 Intro")) << "the bundle's cue was applied";

    ASSERT_TRUE(cueShownAfter(console, *feeds, {"/14.14.1.7.3", "iis", "7", "1", "S;5 Outro"}, q + "5 Outro"))
        << cueShown().toStdString();
    spinFor(700ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto drawn = [&](const char* cueInfo) {
        MA3Sequence started;
        started.dataPoolNumber = 1;
        started.number = 3;
        started.cueInfo = QString::fromLatin1(cueInfo);
        return test::referenceLayer(*cueWidget, Resolution(width, height), [&](WidgetHandler& h) {
            dynamic_cast<WidgetMA3CueFeed&>(h).update(1, 3, started);
        });
    };
    const auto outro = drawn("S;5 Outro");
    const auto intro = drawn("Main;4 Intro");
    ASSERT_TRUE(outro && intro);
    test::expectFrameShowsCue(frame, *outro, *intro, "Q5 Outro");
}

// A cue widget moved to a sequence that has no cue yet: the recorded picture
// shows the waiting text, not the old sequence's cue in the new template,
// until the console reports a cue on the new sequence.
TEST_F(MA3EndToEndTest, ACueWidgetMovedToASequenceWithoutACueWaitsForItsCue) {
    AppCoordinator coordinator;
    const auto console = addConsole(coordinator);
    ASSERT_TRUE(console.connection && console.handler);

    auto cueWidget = sequenceThreeCueWidget();
    showWidgets(*coordinator.portableSettings(), console, {cueWidget});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    ASSERT_NO_FATAL_FAILURE(startListening(coordinator, console));

    const auto feeds = coordinator.networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto cueShown = [&] { return test::feedText<MA3CueWidgetHandler>(*feeds, console.connection->id()); };
    const QString q = localized("WIDGET_MA3_COMPONENT_FULL_Q_TITLE");
    ASSERT_TRUE(cueShownAfter(console, *feeds, {"/14.14.1.7.3", "sis", "Go+", "1", "Main;4 Intro"}, q + "4 Intro"))
        << cueShown().toStdString();

    const Resolution resolution(width, height);
    const auto layerOf = [&](std::int64_t sequence, const char* cueInfo) {
        MA3Sequence state;
        state.dataPoolNumber = 1;
        state.number = sequence;
        state.cueInfo = QString::fromUtf8(cueInfo);
        return test::referenceLayer(*cueWidget, resolution, [&](WidgetHandler& h) {
            dynamic_cast<WidgetMA3CueFeed&>(h).update(1, sequence, state);
        });
    };
    const auto oldCue = layerOf(3, "Main;4 Intro");
    const auto waiting = test::referenceLayer(*cueWidget, resolution);
    ASSERT_TRUE(oldCue && waiting);
    // The latest composited frame once its widget rectangle shows the
    // expected layer (a frame before the first layer shows neither).
    const auto frameShowing = [&](const CompositionLayer& expected, const CompositionLayer& other) {
        QImage frame;
        spinUntil([&] {
            const auto snapshot = recording.preview().snapshotImage();
            if (!snapshot) return false;
            frame = snapshot->convertToFormat(QImage::Format_RGB888);
            const QRect region = expected.frame.toRect().united(other.frame.toRect()).intersected(frame.rect());
            const double near = test::meanLayerDifference(frame, expected, region);
            return near < 6.0 && near < test::meanLayerDifference(frame, other, region);
        }, 10s);
        return frame;
    };
    test::expectFrameShowsCue(frameShowing(*oldCue, *waiting), *oldCue, *waiting, "Q4 Intro");

    // Moved through the editor's setter: the document reconfigures the handler
    // and the connection refreshes its widgets, with nothing for sequence 5.
    cueWidget->setSequence(5);
    ASSERT_TRUE(spinUntil([&] { return cueShown() == widgetWaitingText(); }, 10s)) << cueShown().toStdString();
    spinFor(500ms);
    EXPECT_EQ(cueShown(), widgetWaitingText()) << "the refresh brought a cue of another sequence";
    test::expectFrameShowsCue(frameShowing(*waiting, *oldCue), *waiting, *oldCue, "waiting");

    ASSERT_TRUE(cueShownAfter(console, *feeds, {"/14.14.1.7.5", "sis", "Go+", "1", "Main;7 Finale"}, q + "7 Finale"))
        << cueShown().toStdString();
    const auto newCue = layerOf(5, "Main;7 Finale");
    ASSERT_TRUE(newCue);
    test::expectFrameShowsCue(frameShowing(*newCue, *waiting), *newCue, *waiting, "Q7 Finale");
    console.handler->stop();
    coordinator.compositionModel()->stop();
}

} // namespace
} // namespace ma3_end_to_end_test
} // namespace kestrin
