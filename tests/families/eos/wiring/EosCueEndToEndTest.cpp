// The whole road of one cue: the simulated console fires cue 12 of list 1,
// the coordinator's Eos handler tracks it, the Eos cue widget draws it, the
// recording engine burns it into the movie and a cue photo is saved with the
// cue in its metadata. The movie is decoded by ffmpeg and the photo read by
// exiftool, both independent of the writers. And a console that drops and
// comes back: the cue it reports on subscribing is what the widget draws.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnectionHandler.h"
#include "families/eos/model/WidgetEosCueHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/EosConsolePeer.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>


namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace eos_cue_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinFor;
using test::spinUntil;

// Small enough that Qt converts the photo's image on one thread: its
// conversion threads hand memory over through locks the race checker cannot see.
constexpr int width = 320;
constexpr int height = 180;

// A show with one Eos connection to a simulated console and one cue widget
// bound to it, in the composition of the camera's size.
class EosCueEndToEndTest : public test::EndToEndHomeTest {
protected:
    // The coordinator is made in the test's home.
    void SetUp() override {
        EndToEndHomeTest::SetUp();
        app = std::make_unique<AppCoordinator>();
    }
    void TearDown() override {
        if (handler) handler->stop();
        source.reset();
        handler.reset();
        app.reset();
        EndToEndHomeTest::TearDown();
    }

    // The show, and the camera whose first frames activate its composition.
    void makeShow(bool photos) {
        ASSERT_TRUE(peer.listen());
        auto* network = app->networkModel();
        auto* document = app->portableSettings();
        eos = std::dynamic_pointer_cast<EosConnection>(document->addConnection(ConnectionKind::eos));
        ASSERT_TRUE(eos);
        eos->setHostname(QString::fromStdString(address));
        eos->setMethod(EosConnection::Method::tcpRfrEmulation);
        eos->setStreamFraming(OSCStreamFraming::slip);
        if (photos) {
            eos->setCuePhotoEnabled(true);
            eos->cuePhotoTrigger(1)->setOnExecute(true);
        }
        eos->setEnabled(true);
        ASSERT_EQ(network->handlers(ConnectionKind::eos).size(), 1u);
        handler = std::dynamic_pointer_cast<EosConnectionHandler>(network->handlers(ConnectionKind::eos).front());
        ASSERT_TRUE(handler);

        widget = EosCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
        widget->connection()->setConnectionId(eos->id());
        const auto composition = document->composition(document->addComposition(Resolution(width, height)));
        ASSERT_TRUE(composition);
        widget->setComposition(composition.get());
        composition->setWidgets({widget});
        composition->setWidgetsZOrder({widget->id()});

        auto& recording = *app->recordingModel();
        // Capture runs, as in the program.
        recording.setStartupDelay(0ms);
        recording.start();
        ASSERT_TRUE(spinUntil([&] { return recording.status() == RecordingModel::Status::initialized; }));
        source = std::make_unique<test::PacedCaptureSource>(recording, width, height, true);
        ASSERT_TRUE(spinUntil(
            [&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    }

    // Connected with list 1 subscribed. The show name is sent again until it
    // is taken: on a loaded machine the first link may be given up and made
    // anew before the show name is read.
    bool connect() {
        if (!spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); })) return false;
        if (!spinUntil(
                [&] {
                    peer.sendShowName(EosConsolePeer::Link::main);
                    return spinUntil([&] { return eos->info().status() == ConnectionStatus::connected(); }, 500ms);
                },
                20s))
            return false;
        return spinUntil([&] {
            const auto paths = peer.receivedPaths(EosConsolePeer::Link::main);
            return std::find(paths.begin(), paths.end(), "/eos/cuelist/1001/config/1/0/0") != paths.end();
        });
    }

    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    EosConsolePeer peer{address, 3036, EosConsolePeer::Framing::packetLength, EosConsolePeer::Framing::slip};
    std::unique_ptr<AppCoordinator> app;
    std::shared_ptr<EosConnection> eos;
    std::shared_ptr<EosConnectionHandler> handler;
    std::shared_ptr<EosCueWidget> widget;
    std::unique_ptr<test::PacedCaptureSource> source;
};

TEST_F(EosCueEndToEndTest, ACueFromTheConsoleIsBurntIntoTheMovieAndPhotographed) {
    makeShow(true);
    handler->start();
    ASSERT_TRUE(connect());

    auto& recording = *app->recordingModel();
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(500ms);
    ASSERT_TRUE(peer.sendCue(1, "12 Go", "Opening", "house lights", 5000, 2500));
    const QString desktop = home_ + QStringLiteral("/Desktop");
    ASSERT_TRUE(spinUntil([&] { return !QDir(desktop).entryList({QStringLiteral("*.jpg")}, QDir::Files).isEmpty(); },
                          10s))
        << "no cue photo";
    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));

    // The movie's last frames show the widget as it draws cue 12, not its waiting text.
    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    EosCue cue;
    cue.number = QStringLiteral("12");
    cue.label = QStringLiteral("Opening");
    cue.note = QStringLiteral("house lights");
    cue.duration = 5000;
    cue.timeRemaining = 2500;
    cue.received = QDateTime::currentDateTime();
    const auto shown = test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetEosCueHandler&>(h).update(cue, {});
    });
    const auto waiting = test::referenceLayer(*widget, Resolution(width, height), [](WidgetHandler& h) {
        dynamic_cast<WidgetEosCueHandler&>(h).update(std::nullopt, {});
    });
    ASSERT_TRUE(shown && waiting);
    test::expectFrameShowsCue(frame, *shown, *waiting, "12");

    // The photo carries the cue.
    const auto photos = QDir(desktop).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(photos.size(), 1);
    const auto read = test::runProgram({"exiftool", "-j", "-G1", (desktop + QStringLiteral("/") + photos.front()).toStdString()});
    ASSERT_EQ(read.exitCode, 0);
    const auto tags = nlohmann::json::parse(read.output).at(0);
    const auto number = tags.value("XMP-marlo:CueNumber", nlohmann::json());
    EXPECT_TRUE(number == nlohmann::json("12") || number == nlohmann::json(12)) << number.dump();
    EXPECT_EQ(tags.value("XMP-marlo:CueTrigger", ""), "execute");
    EXPECT_EQ(tags.value("XMP-marlo:ConsoleFamily", ""), "eos");
    EXPECT_TRUE(tags.contains("XMP-marlo:CaptureTime"));
    const auto scope = tags.value("XMP-marlo:CueScope", nlohmann::json());
    EXPECT_TRUE(scope == nlohmann::json("1") || scope == nlohmann::json(1) || scope == nlohmann::json::array({"1"}) ||
                scope == nlohmann::json::array({1}))
        << scope.dump();
}

// The application gives the main link up on an oversized length header, the
// heartbeat's revival connects again, the console reports its current cue as
// soon as the list is subscribed, and the cue widget on the picture shows
// that cue, not the warning it showed while the console was away.
TEST_F(EosCueEndToEndTest, TheCueReportedOnSubscribingAfterAReconnectionIsShown) {
    makeShow(false);
    auto& recording = *app->recordingModel();
    // The widget's layer as the recording holds it now.
    const auto shownLayer = [&]() -> std::shared_ptr<const CompositionLayer> {
        test::drainWidgetQueue();
        std::shared_ptr<const CompositionLayer> found;
        videoCaptureQueue()->sync([&] {
            const auto& stack = recording.intake().layerStack();
            const auto offset = stack.handlerOffsets().find(widget->id());
            if (offset == stack.handlerOffsets().end()) return;
            for (const auto& entry : stack.entries())
                if (entry.key == offset->second) found = entry.layer;
        });
        return found;
    };
    const auto shownText = [&] {
        QString text;
        widgetHandlerQueue()->sync([&] {
            if (auto h = std::dynamic_pointer_cast<WidgetTextHandler>(app->compositionModel()->handler(widget->id())))
                text = h->text();
        });
        return text.toStdString();
    };
    const auto drawn = [&](const char* number, const char* label) {
        EosCue cue;
        cue.number = QString::fromLatin1(number);
        cue.label = QString::fromLatin1(label);
        cue.duration = 5000;
        cue.timeRemaining = 2500;
        cue.received = QDateTime::currentDateTime();
        return test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
            dynamic_cast<WidgetEosCueHandler&>(h).update(cue, {});
        });
    };
    const auto shows = [&](const std::shared_ptr<const CompositionLayer>& expected) {
        const auto layer = shownLayer();
        return layer && expected && layer->image == expected->image && layer->frame == expected->frame;
    };
    const auto opening = drawn("12", "Opening");
    const auto finale = drawn("17", "Execute");
    ASSERT_TRUE(opening && finale);
    ASSERT_NE(opening->image, finale->image);

    handler->start();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(peer.sendCue(1, "12 Go", "Opening", "", 5000, 2500));
    ASSERT_TRUE(spinUntil([&] { return shows(opening); }, 5s)) << "the first cue is not drawn: " << shownText();

    // A length header beyond any packet: the application drops the link itself.
    peer.reportCueOnSubscribe(1, "17 Go", "Execute", "", 5000, 2500);
    peer.clearReceived();
    ASSERT_TRUE(peer.sendBytes(EosConsolePeer::Link::main, {0x7f, 0xff, 0xff, 0xff}, false));
    ASSERT_TRUE(spinUntil([&] { return eos->info().status().statusCase() == ConnectionStatus::Case::disconnected; }));
    ASSERT_TRUE(spinUntil([&] { return !shows(opening); }, 5s)) << "a lost console still shows its cue as current";

    // The heartbeat's revival; the console answers the subscription with cue 17.
    ASSERT_TRUE(spinUntil(
        [&] {
            handler->revive();
            return spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }, 500ms);
        },
        20s));
    ASSERT_TRUE(connect());
    ASSERT_TRUE(spinUntil([&] { return shows(finale); }, 5s))
        << "the cue reported on subscribing is not drawn: " << shownText();
    // And it stays: no later condition masks it.
    spinFor(1s);
    EXPECT_TRUE(shows(finale));
}

} // namespace
} // namespace eos_cue_end_to_end_test
} // namespace kestrin
