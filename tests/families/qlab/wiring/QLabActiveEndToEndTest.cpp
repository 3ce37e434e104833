// The whole road of a QLab cue into the recording: the fake QLab server is
// told GO on a cue, the coordinator's QLab connection follows the workspace,
// the active-cues widget takes the cue as a row whose countdown runs on the
// heartbeat, the latest-cue and playhead widgets follow the GO and the
// playhead's move, and the recording engine burns the row with its progress
// bar into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabConnectionHandler.h"
#include "families/qlab/widgets/QLabActiveWidget.h"
#include "families/qlab/widgets/QLabActiveWidgetHandler.h"
#include "families/qlab/widgets/QLabLatestElapsedWidgetHandler.h"
#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"
#include "families/qlab/widgets/QLabSingleCueWidgets.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "foundation/LocalizedStringResource.h"

#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/peers/FakeQLabServer.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace q_lab_active_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

// The fake server's workspace of one list, "Main", with the cues 7 Thunder
// and 8 Rain.
class QLabActiveEndToEndTest : public test::EndToEndHomeTest {
protected:
    QLabActiveEndToEndTest() {
        list.name = "Main";
        cue.name = "Thunder";
        cue.number = "7";
        cue.duration = 12;
        list.cues.push_back(cue);
        next.name = "Rain";
        next.number = "8";
        next.duration = 30;
        list.cues.push_back(next);
        workspace.lists = {list};
        server.setWorkspaces({workspace});
    }

    // The coordinator, its document's enabled connection reaching the
    // workspace at the server's address, and a new composition with an
    // active-cues widget bound to the connection.
    void SetUp() override {
        EndToEndHomeTest::SetUp();
        coordinator = std::make_unique<AppCoordinator>();
        document = coordinator->portableSettings();
        connection = std::dynamic_pointer_cast<QLabConnection>(document->addConnection(ConnectionKind::qLab));
        ASSERT_TRUE(connection);
        connection->setServerDiscovery(false);
        connection->setHostname(QStringLiteral("127.0.0.1"));
        connection->setPort(server.port());
        connection->setWorkspaceId({QLabServerOrigin::manual(QStringLiteral("127.0.0.1"), server.port()), workspace.id});
        connection->setEnabled(true);
        composition = document->composition(document->addComposition(Resolution(width, height)));
        ASSERT_TRUE(composition);
        widget = QLabActiveWidget::make(true, QPointF(10, 10), QSizeF(300, 150), WidgetAlignment::topLeading, true);
        widget->connection()->setConnectionId(connection->id());
        widget->setComposition(composition.get());
    }
    void TearDown() override {
        widget.reset();
        composition.reset();
        connection.reset();
        coordinator.reset();
        EndToEndHomeTest::TearDown();
    }

    std::unique_ptr<AppCoordinator> coordinator;
    PortableSettings* document = nullptr;
    std::shared_ptr<QLabConnection> connection;
    std::shared_ptr<Composition> composition;
    std::shared_ptr<QLabActiveWidget> widget;

    test::FakeQLabServer server;
    test::FakeQLabWorkspace workspace;
    test::FakeQLabCueList list;
    test::FakeQLabCue cue;
    test::FakeQLabCue next;
};

TEST_F(QLabActiveEndToEndTest, AGoOnTheServerShowsTheCueRunningInTheMovie) {
    widget->setMaxCues(3);
    auto latest = QLabLatestWidget::make(true, QPointF(10, 165), QSizeF(150, 12), WidgetAlignment::topLeading, true);
    latest->connection()->setConnectionId(connection->id());
    latest->setCueList(list.id);
    latest->setStyle(QLabLatestStyle::numberName);
    latest->setComposition(composition.get());
    auto playhead = QLabPlayheadWidget::make(true, QPointF(170, 165), QSizeF(150, 12), WidgetAlignment::topLeading, true);
    playhead->connection()->setConnectionId(connection->id());
    playhead->setCueList(list.id);
    playhead->setStyle(QLabPlayheadStyle::numberName);
    playhead->setComposition(composition.get());
    // How long the cue before the latest one was the latest.
    auto elapsed =
        QLabLatestElapsedWidget::make(true, QPointF(170, 120), QSizeF(150, 40), WidgetAlignment::topLeading, true);
    elapsed->connection()->setConnectionId(connection->id());
    elapsed->setCueList(list.id);
    elapsed->setPrevious(true);
    elapsed->setComposition(composition.get());
    composition->setWidgets({widget, latest, playhead, elapsed});
    composition->setWidgetsZOrder({widget->id(), latest->id(), playhead->id(), elapsed->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator->recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame(); }, 10s));
    coordinator->compositionModel()->start();
    const auto handlers = coordinator->networkModel()->handlers(ConnectionKind::qLab);
    ASSERT_EQ(handlers.size(), 1u);
    // The network model runs the QLab service the connection reaches its workspace through.
    coordinator->networkModel()->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 15s))
        << connection->info().status().error().value_or(QString()).toStdString();

    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    const auto shown = [&] {
        std::optional<QLabCueTiming> timing;
        feeds->queue()->sync([&] {
            for (const auto& feed : feeds->feeds(connection->id()))
                if (const auto h = std::dynamic_pointer_cast<QLabActiveWidgetHandler>(feed))
                    if (!h->cueIds().empty()) timing = h->cueTiming(h->cueIds().front());
        });
        return timing;
    };
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(300ms);
    EXPECT_FALSE(shown());

    server.startCue(workspace.id, cue.id);
    ASSERT_TRUE(spinUntil([&] { return shown() && shown()->trailing; }, 10s));
    // The countdown runs: a later reading shows less time left.
    const QString first = *shown()->trailing;
    EXPECT_TRUE(first.startsWith(QLatin1Char('-')));
    EXPECT_TRUE(spinUntil([&] { return shown()->trailing != first; }, 5s)) << first.toStdString();
    // The latest audio cue of the list follows the GO.
    EXPECT_TRUE(spinUntil([&] { return test::feedText<QLabLatestWidgetHandler>(*feeds, connection->id()) == "7 Thunder"; }, 5s))
        << test::feedText<QLabLatestWidgetHandler>(*feeds, connection->id()).toStdString();
    server.movePlayhead(workspace.id, list.id, cue.id);
    EXPECT_TRUE(spinUntil([&] { return test::feedText<QLabPlayheadWidgetHandler>(*feeds, connection->id()) == "7 Thunder"; }, 5s))
        << test::feedText<QLabPlayheadWidgetHandler>(*feeds, connection->id()).toStdString();
    const auto elapsedText = [&] { return test::feedText<QLabLatestElapsedWidgetHandler>(*feeds, connection->id()); };
    const QString previousTitle = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    EXPECT_FALSE(elapsedText().startsWith(previousTitle)) << "the first latest cue has no cue before it";
    spinFor(500ms);
    server.startCue(workspace.id, next.id);
    ASSERT_TRUE(spinUntil([&] { return elapsedText().startsWith(previousTitle); }, 5s)) << elapsedText().toStdString();
    const QString previousShown = elapsedText();
    bool isNumber = false;
    const double previousSeconds = previousShown.mid(previousTitle.size()).toDouble(&isNumber);
    ASSERT_TRUE(isNumber) << previousShown.toStdString();
    EXPECT_GT(previousSeconds, 0.4) << "Thunder was the latest from its GO to Rain's";
    // The cue timed, with the type and continue mode whose icons stand beside the time.
    std::optional<QLabActiveCue> timed;
    feeds->queue()->sync([&] {
        for (const auto& feed : feeds->feeds(connection->id()))
            if (const auto h = std::dynamic_pointer_cast<QLabLatestElapsedWidgetHandler>(feed))
                timed = h->state().previousCue;
    });
    ASSERT_TRUE(timed);
    spinFor(2500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    coordinator->networkModel()->stop(true);
    coordinator->compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    // The first row's bar, a tenth into the row, in the running colour (after
    // the encoder's rounding), below the text and above the timings.
    const QColor bar = frame.pixelColor(10 + 30, 10 + 25);
    const QColor running = QLabActiveWidgetHandler::runningProgressColor();
    EXPECT_NEAR(bar.red(), running.red(), 40) << bar.name().toStdString();
    EXPECT_NEAR(bar.green(), running.green(), 40) << bar.name().toStdString();
    EXPECT_NEAR(bar.blue(), running.blue(), 40) << bar.name().toStdString();
    // Beyond the bar's end the row keeps its own band.
    const QColor rest = frame.pixelColor(10 + 290, 10 + 25);
    EXPECT_GT(std::abs(rest.green() - running.green()) + std::abs(rest.red() - running.red()), 40)
        << rest.name().toStdString();

    // The previous time in the movie is the one the handler showed: the
    // widget drawn on its own from the same two starts, against its waiting text.
    const auto waiting = test::referenceLayer(*elapsed, Resolution(width, height));
    const auto drawn = test::referenceLayer(*elapsed, Resolution(width, height), [&](WidgetHandler& handler) {
        const auto start = QLabCueState::Clock::now();
        // A millisecond past the shown hundredths, which the text cuts.
        const auto after = start + std::chrono::microseconds(std::llround(previousSeconds * 1e6) + 1000);
        QLabActiveCue first = *timed, second;
        first.state = QLabCueState::latest(start);
        second.state = QLabCueState::latest(after);
        auto& latest = dynamic_cast<QLabLatestElapsedWidgetHandler&>(handler);
        const auto type = latest.qLabData().cueType;
        latest.update({{type, first}}, QStringLiteral("Main"));
        latest.update({{type, second}}, QStringLiteral("Main"));
    });
    ASSERT_TRUE(waiting && drawn);
    test::expectFrameShowsCue(frame, *drawn, *waiting, previousShown.toStdString());
}

// The server drops the workspace's connection while two cues run and stops
// them while nobody listens: the widget shows the loss, and once the
// heartbeat brings the session back it shows the workspace as it is now.
TEST_F(QLabActiveEndToEndTest, AWorkspaceThatDropsAndComesBackIsShownAsItIsNow) {
    const auto& rain = next;
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});
    document->activateComposition(composition->id(), std::nullopt);
    coordinator->compositionModel()->start();
    coordinator->networkModel()->start();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 15s));

    const auto feeds = coordinator->networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    // The rows the widget shows, or its placeholder.
    const auto shown = [&] {
        std::pair<std::vector<QUuid>, QString> out;
        feeds->queue()->sync([&] {
            for (const auto& feed : feeds->feeds(connection->id()))
                if (const auto h = std::dynamic_pointer_cast<QLabActiveWidgetHandler>(feed))
                    out = {h->text().isEmpty() ? h->cueIds() : std::vector<QUuid>{}, h->text()};
        });
        return out;
    };
    server.startCue(workspace.id, cue.id);
    server.startCue(workspace.id, rain.id);
    ASSERT_TRUE(spinUntil([&] { return shown().first == std::vector<QUuid>{cue.id, rain.id}; }, 10s));

    server.dropConnections();
    ASSERT_TRUE(spinUntil([&] { return shown().second == localized("WIDGET_QLAB_NO_CONNECTION_WARNING"); }, 10s))
        << shown().second.toStdString();
    server.stopCue(workspace.id, cue.id);
    server.stopCue(workspace.id, rain.id);

    // Nothing runs any more: the rows kept from before the loss go.
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == ConnectionStatus::connected(); }, 15s));
    const auto none = std::pair<std::vector<QUuid>, QString>{};
    EXPECT_TRUE(spinUntil([&] { return shown() == none; }, 10s))
        << "after the return the widget shows " << shown().first.size() << " rows, text \""
        << shown().second.toStdString() << "\"";
    // And what starts now is shown.
    server.startCue(workspace.id, rain.id);
    EXPECT_TRUE(spinUntil([&] { return shown().first == std::vector<QUuid>{rain.id}; }, 10s));
    coordinator->networkModel()->stop(true);
    coordinator->compositionModel()->stop();
}

} // namespace
} // namespace q_lab_active_end_to_end_test
} // namespace kestrin
