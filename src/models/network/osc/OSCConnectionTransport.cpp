#include "models/network/osc/OSCConnectionTransport.h"

namespace kestrin {

namespace {

bool servable(std::int64_t port) { return port >= 0 && port <= 65535; }

std::optional<std::string> interfaceOrAll(const QString& interface) {
    if (interface.isEmpty()) return std::nullopt;
    return interface.toStdString();
}

} // namespace

OSCTransportSettings OSCTransportSettings::relevant(bool udpOnInterface, bool tcpClientOnInterface) const {
    OSCTransportSettings out;
    out.method = method;
    out.port = port;
    switch (method) {
    case OSCTransportMethod::tcpClient:
        if (tcpClientOnInterface) out.interface = interface;
        out.hostname = hostname;
        out.streamFraming = streamFraming;
        break;
    case OSCTransportMethod::tcpServer:
        out.interface = interface;
        out.streamFraming = streamFraming;
        break;
    case OSCTransportMethod::udp:
        if (udpOnInterface) out.interface = interface;
        break;
    }
    return out;
}

OSCConnectionTransport::OSCConnectionTransport(const OSCTransportSettings& settings, std::shared_ptr<SerialQueue> queue,
                                               std::weak_ptr<UDPServerDelegate> udpDelegate,
                                               std::weak_ptr<OSCTCPDelegate> tcpDelegate, bool udpOnInterface,
                                               bool tcpClientOnInterface)
    : settings_(settings.relevant(udpOnInterface, tcpClientOnInterface)), udpOnInterface_(udpOnInterface),
      tcpClientOnInterface_(tcpClientOnInterface) {
    if (!servable(settings_.port)) return;
    const auto port = static_cast<std::uint16_t>(settings_.port);
    switch (settings_.method) {
    case OSCTransportMethod::tcpClient:
        tcpClient_ = std::make_unique<OSCTCPClient>(settings_.hostname.toStdString(), port,
                                                    OSCStreamFramings::transportFraming(settings_.streamFraming), std::move(queue),
                                                    std::move(tcpDelegate));
        tcpClient_->setInterface(interfaceOrAll(settings_.interface));
        break;
    case OSCTransportMethod::tcpServer:
        tcpServer_ = std::make_unique<OSCTCPServer>(interfaceOrAll(settings_.interface), port,
                                                    OSCStreamFramings::transportFraming(settings_.streamFraming), std::move(queue),
                                                    std::move(tcpDelegate));
        break;
    case OSCTransportMethod::udp:
        udpServer_ = std::make_shared<UDPServer>(interfaceOrAll(settings_.interface), port, std::move(udpDelegate),
                                                 std::move(queue));
        try {
            udpServer_->enablePortReuse();
        } catch (const std::exception&) {
            // A port that cannot be shared shows up when the server starts.
        }
        break;
    }
}

bool OSCConnectionTransport::differsFrom(const OSCTransportSettings& settings) const {
    return !(settings_ == settings.relevant(udpOnInterface_, tcpClientOnInterface_));
}

void OSCConnectionTransport::start() {
    if (tcpClient_) {
        tcpClient_->connect();
    } else if (tcpServer_) {
        tcpServer_->listen();
    } else if (udpServer_) {
        udpServer_->listen(false);
    } else {
        throw PortOutOfRange();
    }
}

void OSCConnectionTransport::close() noexcept {
    try {
        if (tcpClient_) tcpClient_->close();
        if (tcpServer_) tcpServer_->close();
    } catch (const std::exception&) {
        // Closing only posts to the queue; nothing is left to undo.
    }
    if (udpServer_) udpServer_->close(); // posts too, and never throws
}

bool OSCConnectionTransport::isRunning() const {
    if (tcpClient_) return tcpClient_->isConnected();
    if (tcpServer_) return tcpServer_->isListening();
    if (udpServer_) return udpServer_->isListening();
    return false;
}

std::optional<std::uint16_t> OSCConnectionTransport::boundPort() const {
    if (tcpServer_) return tcpServer_->boundPort();
    if (udpServer_) return udpServer_->boundPort();
    return std::nullopt;
}

} // namespace kestrin
