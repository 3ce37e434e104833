// A console that drops and comes back: the application gives the main link up
// on an oversized length header, the heartbeat's revival connects again, the
// console reports its current cue as soon as the list is subscribed, and the
// cue widget burnt into the picture shows that cue, not the warning it showed
// while the console was away.
#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnectionHandler.h"
#include "families/eos/model/WidgetEosCueHandler.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "models/layout/LayoutTestSupport.h"
#include "support/EosConsolePeer.h"
#include "support/Fixtures.h"
#include "support/PacedCaptureSource.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace eos_reconnect_widget_test {
namespace {

using namespace std::chrono_literals;
using test::EosConsolePeer;
using test::spinFor;
using test::spinUntil;

constexpr int width = 320;
constexpr int height = 180;

class EosReconnectWidgetTest : public test::DesktopHomeTest {};

// Builds the cue the widget is expected to show. Duration and time remaining equal the 5000 and
// 2500 the peer sends, so number and label alone tell the two expected pictures apart.
EosCue cueOf(const char* number, const char* label) {
    EosCue cue;
    cue.number = QString::fromLatin1(number);
    cue.label = QString::fromLatin1(label);
    cue.duration = 5000;
    cue.timeRemaining = 2500;
    cue.received = QDateTime::currentDateTime();
    return cue;
}

TEST_F(EosReconnectWidgetTest, TheCueReportedOnSubscribingAfterAReconnectionIsShown) {
    const std::string address = EosConsolePeer::uniqueLoopbackAddress();
    // The main link is framed by length headers here, which the broken header sent later depends
    // on.
    EosConsolePeer peer(address, 3036, EosConsolePeer::Framing::packetLength, EosConsolePeer::Framing::slip);
    ASSERT_TRUE(peer.listen());

    AppCoordinator coordinator;
    auto* network = coordinator.networkModel();
    auto* document = coordinator.portableSettings();
    auto eos = std::dynamic_pointer_cast<EosConnection>(document->addConnection(ConnectionKind::eos));
    ASSERT_TRUE(eos);
    eos->setHostname(QString::fromStdString(address));
    eos->setMethod(EosConnection::Method::tcpRfrEmulation);
    eos->setStreamFraming(OSCStreamFraming::slip);
    eos->setEnabled(true);
    // Adding the connection to the document is enough to give the network model a handler. The
    // count is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(network->handlers(ConnectionKind::eos).size(), 1u);
    const auto handler = std::dynamic_pointer_cast<EosConnectionHandler>(network->handlers(ConnectionKind::eos).front());
    ASSERT_TRUE(handler);

    auto widget = EosCueWidget::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(eos->id());
    // The widget gets a raw pointer to this composition below, so the shared pointer is kept for
    // the whole test.
    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});

    auto& recording = *coordinator.recordingModel();
    test::PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame(); }, 10s));

    // The widget's layer as the recording holds it now.
    const auto shownLayer = [&]() -> std::shared_ptr<const CompositionLayer> {
        // Pending widget work is finished first, so the layer read below is not one about to be
        // replaced. The stack is then read on the capture queue, and sync makes it fine to fill
        // the local by reference. The result is null while the widget has no entry in the stack.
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
    // Used only in failure messages. It stays empty when the widget has no handler or one that is
    // not a text handler.
    const auto shownText = [&] {
        QString text;
        widgetHandlerQueue()->sync([&] {
            if (auto h = std::dynamic_pointer_cast<WidgetTextHandler>(coordinator.compositionModel()->handler(widget->id())))
                text = h->text();
        });
        return text.toStdString();
    };
    // Renders the expected layer from the same widget at the same resolution, without console or
    // network. The cast is to a reference, so a handler of another type throws instead of being
    // skipped.
    const auto drawn = [&](const char* number, const char* label) {
        return test::referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
            dynamic_cast<WidgetEosCueHandler&>(h).update(cueOf(number, label), {});
        });
    };
    // Image and frame must both match. A missing layer counts as not shown, so waiting for
    // !shows(opening) also ends if the layer disappears.
    const auto shows = [&](const std::shared_ptr<const CompositionLayer>& expected) {
        const auto layer = shownLayer();
        return layer && expected && layer->image == expected->image && layer->frame == expected->frame;
    };
    const auto opening = drawn("12", "Opening");
    const auto finale = drawn("17", "Execute");
    ASSERT_TRUE(opening && finale);
    // If both cues drew the same picture, the last checks could not tell cue 17 from a leftover
    // cue 12.
    ASSERT_NE(opening->image, finale->image);

    // Connected and subscribed, with the first cue on the widget.
    const auto connect = [&] {
        // The show name is sent again on each round, about every 500 ms for up to 20 s, since one
        // sent before the link is ready may be lost. Its result is ignored for that reason.
        return spinUntil(
            [&] {
                peer.sendShowName(EosConsolePeer::Link::main);
                return spinUntil([&] { return eos->info().status() == ConnectionStatus::connected(); }, 500ms);
            },
            20s);
    };
    handler->start();
    ASSERT_TRUE(spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }));
    ASSERT_TRUE(connect());
    // The cue is sent only after the subscription to list 1 has arrived, so the handler is already
    // asking for that list.
    ASSERT_TRUE(spinUntil([&] {
        const auto paths = peer.receivedPaths(EosConsolePeer::Link::main);
        return std::find(paths.begin(), paths.end(), "/eos/cuelist/1001/config/1/0/0") != paths.end();
    }));
    // The peer sends number and state together: "12 Go" with label "Opening" has to draw the same
    // as cueOf("12", "Opening").
    ASSERT_TRUE(peer.sendCue(1, "12 Go", "Opening", "", 5000, 2500));
    ASSERT_TRUE(spinUntil([&] { return shows(opening); }, 5s)) << "the first cue is not drawn: " << shownText();

    // A length header beyond any packet: the application drops the link itself.
    peer.reportCueOnSubscribe(1, "17 Go", "Execute", "", 5000, 2500);
    peer.clearReceived();
    // Read as a big-endian 32-bit length, these bytes are 2147483647, the largest positive signed
    // value, so the header is refused for its size and not for being negative.
    ASSERT_TRUE(peer.sendBytes(EosConsolePeer::Link::main, {0x7f, 0xff, 0xff, 0xff}, false));
    ASSERT_TRUE(spinUntil([&] { return eos->info().status().statusCase() == ConnectionStatus::Case::disconnected; }));
    // The old cue must be gone before the revival, which proves that the later picture was drawn
    // anew.
    ASSERT_TRUE(spinUntil([&] { return !shows(opening); }, 5s)) << "a lost console still shows its cue as current";

    // The heartbeat's revival; the console answers the subscription with cue 17.
    ASSERT_TRUE(spinUntil([&] {
        // The test calls the revival itself instead of waiting for the heartbeat, and repeats it
        // until the peer has a client on the main link again.
        handler->revive();
        return spinUntil([&] { return peer.hasClient(EosConsolePeer::Link::main); }, 500ms);
    }, 20s));
    // No cue is sent after this point, so cue 17 can only come from the peer's answer to the new
    // subscription.
    ASSERT_TRUE(connect());
    ASSERT_TRUE(spinUntil([&] { return shows(finale); }, 5s))
        << "the cue reported on subscribing is not drawn: " << shownText();
    // And it stays: no later condition masks it.
    spinFor(1s);
    EXPECT_TRUE(shows(finale));
    // Closes the links while the peer and the coordinator, both locals of this test, still exist.
    handler->stop();
}

} // namespace
} // namespace eos_reconnect_widget_test
} // namespace kestrin
