#include "models/network/osc/OSCTransportHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkLog.h"

namespace kestrin {

OSCTransportHandler::OSCTransportHandler(std::shared_ptr<SerialQueue> queue, bool ignoreBundleTimeTags,
                                         bool udpOnInterface)
    : queue_(std::move(queue)), udpOnInterface_(udpOnInterface),
      bundleProcessor_(std::make_unique<OSCBundleProcessor>(ignoreBundleTimeTags)) {}

void OSCTransportHandler::attachTransportHandler(std::weak_ptr<OSCTransportHandler> self) {
    self_ = std::move(self);
    bundleProcessor_->setDelegate(self_);
}

void OSCTransportHandler::buildTransport(const OSCTransportSettings& settings) {
    auto next = std::make_shared<OSCConnectionTransport>(settings, queue_, self_, self_, udpOnInterface_);
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(transportMutex_);
        previous = std::exchange(transport_, next);
    }
    // Outside the lock: a delegate call under way may need it.
    if (previous) previous->close();
}

std::shared_ptr<OSCConnectionTransport> OSCTransportHandler::transport() const {
    std::lock_guard lock(transportMutex_);
    return transport_;
}

bool OSCTransportHandler::transportDiffersFrom(const OSCTransportSettings& settings) const {
    auto t = transport();
    return t && t->differsFrom(settings);
}

OSCTCPClient* OSCTransportHandler::tcpClient() const {
    auto t = transport();
    return t ? t->tcpClient() : nullptr;
}

OSCTCPServer* OSCTransportHandler::tcpServer() const {
    auto t = transport();
    return t ? t->tcpServer() : nullptr;
}

UDPServer* OSCTransportHandler::udpServer() const {
    auto t = transport();
    return t ? t->udpServer() : nullptr;
}

bool OSCTransportHandler::isTransportRunning() const {
    auto t = transport();
    return t && t->isRunning();
}

void OSCTransportHandler::startTransport() {
    auto t = transport();
    if (!t) return;
    queue_->async([self = self_, t] {
        auto handler = self.lock();
        // A restart or a stop since took over.
        if (!handler || t != handler->transport()) return;
        try {
            t->start();
        } catch (const OSCConnectionTransport::PortOutOfRange&) {
            handler->postConnectionStatus(
                ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR")));
            return;
        } catch (const std::exception& error) {
            handler->transportDidFailToStart(error);
            handler->postConnectionStatus(ConnectionStatus::disconnected(QString::fromStdString(error.what())));
            return;
        }
        if (!t->isServer()) return; // the status follows the connection
        handler->transportDidStartListening(*t);
        handler->postConnectionStatus(ConnectionStatus::listening());
    });
}

void OSCTransportHandler::stopTransport() {
    if (auto t = transport()) t->close();
}

// Receive path, on the class queue.

void OSCTransportHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                     const asio::ip::udp::endpoint&) {
    std::optional<OSCPacket> packet;
    try {
        packet = decodeOSCPacket(datagram);
    } catch (const OSCParseError& error) {
        Log::oscParseFailed(error.what());
        return;
    }
    didReceiveTransportData();
    receiveOSCPacket(std::move(*packet));
}

void OSCTransportHandler::didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint&) {
    didReceiveTransportData();
    receiveOSCPacket(std::move(packet));
}

void OSCTransportHandler::didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint&) {
    Log::oscParseFailed(error.what());
}

void OSCTransportHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    if (!error) return;
    transportDidClose(*error);
    postConnectionStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

void OSCTransportHandler::didConnect(const asio::ip::tcp::endpoint& peer) {
    auto t = transport();
    if (!t) return;
    if (t->isServer()) {
        clientDidConnect(peer);
        return;
    }
    clientConnected_ = true;
    didConnectToServer(*t);
    postConnectionStatus(ConnectionStatus::connected());
}

void OSCTransportHandler::didDisconnect(const asio::ip::tcp::endpoint& peer,
                                        const std::optional<std::error_code>& error) {
    auto t = transport();
    if (!t) return;
    if (t->isServer()) {
        clientDidDisconnect(peer);
        return;
    }
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postConnectionStatus(ConnectionStatus::disconnected(text));
    didDisconnectFromServer(*t, error, std::exchange(clientConnected_, false));
}

} // namespace kestrin
