#pragma once

// The road of one value to an OSC variable connection's widget, shared by
// the custom OSC and disguise end-to-end tests: the coordinator's
// connection of class C on the given transport, one widget of class W with
// a pattern, a recording from a paced source, the value sent by an
// independent peer, and the movie's last frame against the widget drawn on
// its own.

#include "app/AppCoordinator.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/NetworkModel.h"
#include "models/network/connections/OSCVariableValues.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "models/recording/RecordingIntake.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

#include "app/cuefeeds/CueFeedFrames.h"
#include "support/Fixtures.h"
#include "support/ChildProcess.h"
#include "support/LibloPeer.h"
#include "support/PacedCaptureSource.h"
#include "support/Sockets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kestrin::test {

struct OSCVariableRoad {
    OSCTransportMethod method = OSCTransportMethod::udp;
    OSCStreamFraming framing = OSCStreamFraming::slip;
    // The variable the value is sent to, its address, the message's address.
    std::size_t variable = 0;
    std::string variableAddress;
    std::string messageAddress;
    std::int32_t value = 0;
    QString pattern;
    // What the widget then shows.
    QString expected;
};

inline std::string roadName(const OSCVariableRoad& road) {
    if (road.method == OSCTransportMethod::udp) return "udp";
    return std::string(road.method == OSCTransportMethod::tcpClient ? "tcpClient" : "tcpServer") +
           (road.framing == OSCStreamFraming::slip ? "SLIP" : "PacketLength");
}

inline void PrintTo(const OSCVariableRoad& road, std::ostream* out) { *out << roadName(road); }

template <class C, class H, class W, class WH>
void expectValueBurntIn(const OSCVariableRoad& road, const QString& home, ConnectionKind kind) {
    using namespace std::chrono_literals;
    constexpr int width = 320;
    constexpr int height = 180;
    AppCoordinator coordinator;
    auto* document = coordinator.portableSettings();
    auto connection = std::dynamic_pointer_cast<C>(document->addConnection(kind));
    ASSERT_TRUE(connection);
    const auto handlers = coordinator.networkModel()->handlers(kind);
    ASSERT_EQ(handlers.size(), 1u);
    const auto handler = std::dynamic_pointer_cast<H>(handlers.front());
    ASSERT_TRUE(handler);

    // The peer the client dials must be there first.
    std::optional<FramedOSCServer> server;
    std::uint16_t port = 0;
    if (road.method == OSCTransportMethod::tcpClient) {
        server.emplace(road.framing == OSCStreamFraming::slip ? FramedOSCServer::Framing::slip
                                                              : FramedOSCServer::Framing::packetLength);
        port = server->port();
        connection->setHostname(QStringLiteral("127.0.0.1"));
    } else {
        // Free for TCP too.
        port = freeUdpPort();
    }
    connection->setMethod(road.method);
    connection->setStreamFraming(road.framing);
    connection->setPort(port);
    auto variables = connection->variables();
    variables[road.variable].setAddress(road.variableAddress);
    connection->setVariables(variables);
    connection->setEnabled(true);
    // The edits reach the handler as the document applies them.
    coordinator.networkModel()->applyConnectionSettings(connection);

    const auto composition = document->composition(document->addComposition(Resolution(width, height)));
    ASSERT_TRUE(composition);
    auto widget = W::make(true, QPointF(10, 10), QSizeF(280, 60), WidgetAlignment::topLeading, true);
    widget->connection()->setConnectionId(connection->id());
    widget->setVariablePattern(road.pattern);
    widget->setComposition(composition.get());
    composition->setWidgets({widget});
    composition->setWidgetsZOrder({widget->id()});
    document->activateComposition(composition->id(), std::nullopt);

    auto& recording = *coordinator.recordingModel();
    PacedCaptureSource source(recording, width, height, true);
    ASSERT_TRUE(spinUntil([&] { return recording.intake().hasCompositedFrame() && recording.preview().snapshotImage(); }, 10s));
    coordinator.compositionModel()->start();
    handler->restart();
    const auto running = road.method == OSCTransportMethod::tcpClient ? ConnectionStatus::connected()
                                                                      : ConnectionStatus::listening();
    ASSERT_TRUE(spinUntil([&] { return connection->info().status() == running; }))
        << plainText(connection->info().status());

    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::started; }));
    spinFor(300ms);

    const PeerMessage message{road.messageAddress, road.value};
    if (road.method == OSCTransportMethod::udp) {
        const auto sent = runProgram({"oscsend", "127.0.0.1", std::to_string(port), road.messageAddress, "i",
                                      std::to_string(road.value)});
        ASSERT_EQ(sent.exitCode, 0);
    } else if (road.method == OSCTransportMethod::tcpServer) {
        LibloSender sender(road.framing == OSCStreamFraming::slip ? LibloSender::Transport::tcpSLIP
                                                                  : LibloSender::Transport::tcpPacketLength,
                           port);
        ASSERT_TRUE(sender.send(message)) << sender.error();
    } else {
        ASSERT_TRUE(spinUntil([&] { return server->hasClient(); }));
        ASSERT_TRUE(server->send(libloSerialised(message)));
    }

    const auto feeds = coordinator.networkModel()->service<ConnectionWidgetFeeds>();
    ASSERT_TRUE(feeds);
    ASSERT_TRUE(spinUntil([&] { return feedText<WH>(*feeds, connection->id()) == road.expected; }))
        << feedText<WH>(*feeds, connection->id()).toStdString();
    spinFor(800ms);
    recording.toggleRecording(RecordActionSource::user);
    ASSERT_TRUE(spinUntil([&] { return recording.recordButtonState() == RecordButtonState::stopped; }, 30s));
    handler->stop();
    coordinator.compositionModel()->stop();

    const QImage frame = lastMovieFrame(recording.lastRecordingPath(), home, width, height);
    ASSERT_FALSE(frame.isNull()) << "ffmpeg cannot decode " << recording.lastRecordingPath().toStdString();
    const auto table = [&] {
        OSCVariableTable out;
        for (const auto& [variable, values] : handler->addressVariableArguments()) out[variable.id()] = values;
        return out;
    }();
    const auto drawn = referenceLayer(*widget, Resolution(width, height), [&](WidgetHandler& h) {
        dynamic_cast<WH&>(h).update(table);
    });
    const auto waiting = referenceLayer(*widget, Resolution(width, height));
    ASSERT_TRUE(drawn && waiting);
    expectFrameShowsCue(frame, *drawn, *waiting, road.expected.toStdString());
}

} // namespace kestrin::test
