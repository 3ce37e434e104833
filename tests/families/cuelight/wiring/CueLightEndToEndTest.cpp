// The whole road of a cue light: OLA (olad's E1.31 output, fed by
// ola_streaming_client) or liblo's oscsend sends a light's level, the
// coordinator's cue-light connection reads it, the cue-light widget draws
// its grid and the recording engine burns it into the movie, which ffmpeg
// decodes: the lit discs are in the last frame.
#include "app/AppCoordinator.h"
#include "families/cuelight/model/CueLightConnection.h"
#include "families/cuelight/model/CueLightConnectionHandler.h"
#include "families/cuelight/widgets/CueLightWidget.h"
#include "families/cuelight/widgets/CueLightWidgetHandler.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include "app/cuefeeds/CueFeedFrames.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace cue_light_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Method = CueLightConnection::Method;

constexpr int width = 320;
constexpr int height = 180;

class CueLightEndToEndTest : public test::EndToEndHomeTest {
protected:
    // A connection of three lights, a grid of one group showing them, and a
    // recording that runs while send() lights them; then the last frame.
    void run(Method method, const QString& interface, std::vector<QString> addresses, const CueLightChanges& levels,
             const std::function<void()>& send) {
        AppCoordinator coordinator;
        auto* network = coordinator.networkModel();
        auto* document = coordinator.portableSettings();
        auto input = std::dynamic_pointer_cast<CueLightConnection>(document->addConnection(ConnectionKind::cueLight));
        ASSERT_TRUE(input);
        input->setMethod(method);
        input->setInterface(interface);
        input->setPort(port);
        std::vector<CueLightConnectionAddress> list;
        for (auto& a : addresses) list.emplace_back(a);
        input->setAddresses(list);
        input->setEnabled(true);
        ASSERT_EQ(network->handlers(ConnectionKind::cueLight).size(), 1u);

        const auto composition = document->composition(document->addComposition(Resolution(width, height)));
        ASSERT_TRUE(composition);
        widget = CueLightWidget::make(true, QPointF(10, 10), QSizeF(300, 120), WidgetAlignment::topLeading, true);
        widget->connection()->setConnectionId(input->id());
        widget->groups().front()->addSlot();
        widget->groups().front()->addSlot();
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
        // Lit once the handler has drawn these levels: the dark grid is drawn
        // from the start, and a slow sender's levels come later.
        const auto expected = reference(levels);
        ASSERT_TRUE(expected);
        const auto lit = [&] {
            bool drawn = false;
            feeds->queue()->sync([&] {
                for (const auto& feed : feeds->feeds(input->id()))
                    if (auto h = std::dynamic_pointer_cast<CueLightWidgetHandler>(feed))
                        drawn = h->image() && *h->image() == expected->image;
            });
            return drawn;
        };
        ASSERT_TRUE(spinUntil([&] {
            send();
            return lit();
        }, 15s));
        spinFor(1500ms);
        recording.toggleRecording(RecordActionSource::user);
        ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
        for (const auto& h : network->handlers(ConnectionKind::cueLight)) h->stop();
        coordinator.compositionModel()->stop();
        frame = test::lastMovieFrame(recording.lastRecordingPath(), home_, width, height);
        ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    }

    // The widget drawn alone with these levels.
    std::shared_ptr<const CompositionLayer> reference(const CueLightChanges& levels) const {
        return test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
            dynamic_cast<CueLightWidgetHandler&>(h).update(levels, true);
        });
    }

    // The frame shows the grid with these levels, not the grid all dark.
    void expectFrameShows(const CueLightChanges& levels, const std::string& what) {
        const auto drawn = reference(levels);
        CueLightChanges dark;
        for (const auto& [light, level] : levels) dark[light] = 0;
        const auto unlit = reference(dark);
        ASSERT_TRUE(drawn && unlit);
        test::expectFrameShowsCue(frame, *drawn, *unlit, what);
    }

    std::uint16_t port = test::freeUdpPort();
    std::shared_ptr<CueLightWidget> widget;
    QImage frame;
};

TEST_F(CueLightEndToEndTest, OSCLevelsLightTheSlotsInTheNextFrames) {
    const CueLightChanges levels{{0, 1.0}, {1, 0.0}, {2, 0.5}};
    run(Method::oscUdp, QString(), {QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("1/3")}, levels, [&] {
        for (const auto& [address, level] : std::vector<std::pair<std::string, std::string>>{
                 {"/kestrin/cuelight/1/1", "1.0"}, {"/kestrin/cuelight/1/3", "0.5"}})
            test::runProgram({"oscsend", "127.0.0.1", std::to_string(port), address, "f", level}, 5s);
    });
    if (HasFatalFailure()) return;
    expectFrameShows(levels, "lights 1 and 3 of OSC");
}

TEST_F(CueLightEndToEndTest, OLAsLevelsLightTheSlotsInTheNextFrames) {
    const char* base = std::getenv("KESTRIN_TEST_OLA_CUELIGHT_UNIVERSE");
    const char* receive = std::getenv("KESTRIN_TEST_OLA_RECEIVE_INTERFACE");
    if (!base || !receive) GTEST_SKIP() << "the test services did not start olad (Debian package ola)";
    // The second of the cue-light universes: the handler's test takes the first.
    const auto universe = std::to_string(std::atoi(base) + 1);
    const auto u = QString::fromStdString(universe);
    const CueLightChanges levels{{0, 0.0}, {1, 1.0}, {2, 0.5}};
    run(Method::sACN, QString::fromLatin1(receive), {u + QStringLiteral("/1"), u + QStringLiteral("/2"), u + QStringLiteral("/3")},
        levels, [&] { test::runProgram({"ola_streaming_client", "-u", universe, "-d", "0,255,128"}, 5s); });
    if (HasFatalFailure()) return;
    expectFrameShows(levels, "lights 2 and 3 of OLA");
}

} // namespace
} // namespace cue_light_end_to_end_test
} // namespace kestrin
