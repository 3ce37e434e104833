// The whole road of a tracked point, for both position inputs at once: a
// PosiStageNet tracker server and an OTP producer, both written from their
// standards, move one point each out of en-kt0; the coordinator's handlers read
// them, the PSN and OTP widgets draw the positions and the recording engine
// burns them into the movie, which ffmpeg decodes.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "families/otp/model/OTPConnection.h"
#include "families/otp/widgets/OTPWidget.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/widgets/PSNWidget.h"

#include "support/Fixtures.h"
#include "support/MulticastSender.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"
#include "support/peers/OTPPeer.h"
#include "support/peers/PSNPeer.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class TrackedPointEndToEndTest : public test::EndToEndHomeTest {};

TEST_F(TrackedPointEndToEndTest, PSNAndOTPProducersMoveThePointsTheWidgetsFollow) {
    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    auto psn = std::dynamic_pointer_cast<PSNConnection>(document->addConnection(ConnectionKind::psn));
    auto otp = std::dynamic_pointer_cast<OTPConnection>(document->addConnection(ConnectionKind::otp));
    ASSERT_TRUE(psn && otp);
    const auto psnPort = test::freeUdpPort();
    ASSERT_TRUE(psn->setPort(psnPort));
    psn->setInterface("en-kt0");
    psn->setEnabled(true);
    otp->setInterface("en-kt0");
    otp->setEnabled(true);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto tracker = PSNWidget::make(true, QPointF(5, 10), QSizeF(310, 40), WidgetAlignment::topLeading, true);
    tracker->connection()->setConnectionId(psn->id());
    tracker->setAddress("3");
    tracker->setPositionFractionDigits(1);
    tracker->setComposition(composition.get());
    auto point = OTPWidget::make(true, QPointF(5, 90), QSizeF(310, 40), WidgetAlignment::topLeading, true);
    point->connection()->setConnectionId(otp->id());
    point->setAddress("1/2/3");
    point->setPositionFractionDigits(1);
    point->setComposition(composition.get());
    composition->setWidgets({tracker, point});
    composition->setWidgetsZOrder({tracker->id(), point->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    network->applyConnectionSettings(psn);
    network->applyConnectionSettings(otp);
    ASSERT_TRUE(spinUntil([&] {
        return psn->info().status() == ConnectionStatus::listening() &&
               otp->info().status() == ConnectionStatus::listening();
    }, 5s));

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    const auto feeds = network->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    test::MulticastSender sender("192.0.2.1");
    test::otppeer::Producer producer;
    producer.cid.fill(0x5A);
    // Each producer moves its point along x; the widgets follow every step.
    for (const int step : {1, 2, 3}) {
        const std::string psnText = "3 x: " + std::to_string(step) + ".0m y: 0.5m z: 0.0m";
        ASSERT_TRUE(spinUntil([&] {
            sender.send(PSNConnection::defaultHostname, psnPort,
                        test::psnpeer::dataPacket({{3, std::vector<float>{float(step), 0.5f, 0}, std::nullopt, ""}}));
            return test::feedText<PSNWidgetHandler>(*feeds, psn->id()).toStdString() == psnText;
        }, 10s)) << test::feedText<PSNWidgetHandler>(*feeds, psn->id()).toStdString();
        const std::string otpText = "1/2/3 x: " + std::to_string(step * 2) + ".0m y: 0.0m z: 1.0m";
        ASSERT_TRUE(spinUntil([&] {
            sender.send(test::otppeer::transformGroup(1), 5568,
                        test::otppeer::transform(producer, 1,
                                                 {{2, 3, 100, std::array<std::int32_t, 3>{step * 2000, 0, 1000}, true,
                                                   std::nullopt}}));
            return test::feedText<OTPWidgetHandler>(*feeds, otp->id()).toStdString() == otpText;
        }, 10s)) << test::feedText<OTPWidgetHandler>(*feeds, otp->id()).toStdString();
    }
    spinFor(1500ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    coordinator.compositionModel()->stop();

    const QImage frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    AutoPoint last;
    last.address = "3";
    last.position = {3000, 500, 0};
    const auto psnDrawn = test::referenceLayer(*tracker, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetAutoPointHandler&>(h).update(last);
    });
    last.address = "1/2/3";
    last.position = {6000, 0, 1000};
    const auto otpDrawn = test::referenceLayer(*point, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WidgetAutoPointHandler&>(h).update(last);
    });
    const auto psnWaiting = test::referenceLayer(*tracker, Resolution(width, height));
    const auto otpWaiting = test::referenceLayer(*point, Resolution(width, height));
    ASSERT_TRUE(psnDrawn && otpDrawn && psnWaiting && otpWaiting);
    test::expectFrameShowsCue(frame, *psnDrawn, *psnWaiting, "PSN tracker 3 at x 3 m");
    test::expectFrameShowsCue(frame, *otpDrawn, *otpWaiting, "OTP point 1/2/3 at x 6 m");
}

} // namespace
} // namespace kestrin
