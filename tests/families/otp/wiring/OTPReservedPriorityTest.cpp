// A producer sending OTP points with a reserved priority (above 200) is not
// heard: the legitimate producer's point stays on the widget and in the
// recorded movie, and the discarded points are counted by the connection.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "families/otp/model/OTPConnection.h"
#include "families/otp/model/OTPConnectionHandler.h"
#include "families/otp/widgets/OTPWidget.h"

#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/peers/OTPPeer.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace otp_reserved_priority_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class OTPReservedPriorityTest : public test::EndToEndHomeTest {};

TEST_F(OTPReservedPriorityTest, APointWithAReservedPriorityIsDiscardedAndCounted) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    auto otp = std::dynamic_pointer_cast<OTPConnection>(document->addConnection(ConnectionKind::otp));
    ASSERT_TRUE(otp);
    otp->setInterface("en-kt0");
    // Other tests of the suite send to the standard port too, on systems of
    // their own: this one follows only its own, from producers of its own.
    otp->setSystemNumbersString("9");
    otp->setEnabled(true);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto point = OTPWidget::make(true, QPointF(5, 60), QSizeF(310, 40), WidgetAlignment::topLeading, true);
    point->connection()->setConnectionId(otp->id());
    point->setAddress("9/2/3");
    point->setPositionFractionDigits(1);
    point->setComposition(composition.get());
    composition->setWidgets({point});
    composition->setWidgetsZOrder({point->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    network->applyConnectionSettings(otp);
    ASSERT_TRUE(spinUntil([&] { return otp->info().status() == ConnectionStatus::listening(); }, 5s));
    const auto handlers = network->handlers(ConnectionKind::otp);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<OTPConnectionHandler>(handlers.front());
    ASSERT_TRUE(handler);

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    test::MulticastSender sender("192.0.2.1");
    test::otppeer::Producer desk;
    desk.cid.fill(0x3C);
    desk.name = "Desk";
    test::otppeer::Producer rogue;
    rogue.cid.fill(0x66);
    rogue.name = "Rogue";
    const auto send = [&](test::otppeer::Producer& producer, std::uint8_t priority, int metres) {
        sender.send(test::otppeer::transformGroup(9), 5568,
                    test::otppeer::transform(producer, 9,
                                             {{2, 3, priority, std::array<std::int32_t, 3>{metres * 1000, 0, 0}, true,
                                               std::nullopt}}));
    };
    const auto shown = [&] { return test::feedText<OTPWidgetHandler>(*feeds, otp->id()).toStdString(); };
    const std::string deskText = "9/2/3 x: 2.0m y: 0.0m z: 0.0m";
    // Each reserved priority in turn, before and after the desk's point.
    for (const std::uint8_t reserved : {201, 255}) {
        ASSERT_TRUE(spinUntil([&] {
            send(rogue, reserved, 9);
            send(desk, 100, 2);
            send(rogue, reserved, 9);
            return shown() == deskText;
        }, 10s)) << shown();
    }
    const auto refusedBefore = handler->refusedPointCount();
    for (int i = 0; i < 10; ++i) send(rogue, 250, 9);
    // A handler slowed by the race checker takes its time over the burst.
    EXPECT_TRUE(spinUntil([&] { return handler->refusedPointCount() >= refusedBefore + 10; }, 10s))
        << handler->refusedPointCount() - refusedBefore << " of the 10 counted";
    feeds->queue()->sync([] {});
    EXPECT_EQ(shown(), deskText);
    std::size_t held = 0;
    OTPConnectionHandler::queue()->sync([&] {
        for (const auto& p : handler->automationInput().internalPoints()) {
            ++held;
            EXPECT_EQ(p.systemIdentifier, QStringLiteral("3C3C3C3C-3C3C-3C3C-3C3C-3C3C3C3C3C3C"));
        }
    });
    EXPECT_EQ(held, 1u);

    spinFor(1000ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto drawnAt = [&](double x) {
        AutoPoint at;
        at.address = "9/2/3";
        at.position = {x, 0, 0};
        return test::referenceLayer(*point, Resolution(width, height), [&](WidgetHandler& h) {
            dynamic_cast<WidgetAutoPointHandler&>(h).update(at);
        });
    };
    const auto deskDrawn = drawnAt(2000);
    const auto rogueDrawn = drawnAt(9000);
    ASSERT_TRUE(deskDrawn && rogueDrawn);
    test::expectFrameShowsCue(frame, *deskDrawn, *rogueDrawn, "the desk's point at x 2 m, not the rogue's 9 m");
}

} // namespace
} // namespace otp_reserved_priority_test
} // namespace kestrin
