// The whole road of one cue: the simulated console fires cue 12 of list 1,
// the coordinator's Eos handler tracks it, the Eos cue widget draws it, the
// recording engine burns it into the movie and a cue photo is saved with the
// cue in its metadata. The movie is decoded by ffmpeg and the photo read by
// exiftool, both independent of the writers.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/eos/widgets/EosCueWidget.h"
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

class EosCueEndToEndTest : public test::DesktopHomeTest {};

TEST_F(EosCueEndToEndTest, ACueFromTheConsoleIsBurntIntoTheMovieAndPhotographed) {
    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    EosConsolePeer peer(address, 3036, EosConsolePeer::Framing::packetLength, EosConsolePeer::Framing::slip);
    ASSERT_TRUE(peer.listen());

    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto eos = std::dynamic_pointer_cast<EosConnection>(
        coordinator.portableSettings()->addConnection(ConnectionKind::eos));
    ASSERT_TRUE(eos);
    eos->setHostname(QString::fromStdString(address));
    eos->setMethod(EosConnection::Method::tcpRfrEmulation);
    eos->setStreamFraming(OSCStreamFraming::slip);
    eos->setCuePhotoEnabled(true);
    eos->cuePhotoTrigger(1)->setOnExecute(true);
    eos->setEnabled(true);
    ASSERT_EQ(network->handlers(ConnectionKind::eos).size(), 1u);
    const auto handler = std::dynamic_pointer_cast<EosConnectionHandler>(network->handlers(ConnectionKind::eos).front());
    ASSERT_TRUE(handler);

    auto widget = EosCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(eos->id());
    // The show's composition of the camera's size: the first frames activate it.
    auto* document = coordinator.portableSettings();
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));

    handler->start();
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }));
    // Sent again until it is taken: on a loaded machine the first link may be
    // given up and made anew before the show name is read.
    ASSERT_TRUE(spinUntil(
        [&] {
            peer.sendShowName(EosConsolePeer::Link::main);
            return spinUntil([&] { return eos->info().status() == ConnectionStatus::connected(); }, 500ms);
        },
        20s));
    ASSERT_TRUE(spinUntil([&] {
        const auto paths = peer.receivedPaths(EosConsolePeer::Link::main);
        return std::find(paths.begin(), paths.end(), "/eos/cuelist/1001/config/1/0/0") != paths.end();
    }));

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
    handler->stop();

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

} // namespace
} // namespace eos_cue_end_to_end_test
} // namespace kestrin
