#include "models/network/osc/OSCTransportHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkLog.h"
#include "models/network/transport/UDPServer.h"

#include <algorithm>

namespace kestrin {

OSCTransportHandler::OSCTransportHandler(std::shared_ptr<SerialQueue> queue, bool ignoreBundleTimeTags,
                                         bool udpOnInterface, bool tcpClientOnInterface)
    : queue_(std::move(queue)), udpOnInterface_(udpOnInterface), tcpClientOnInterface_(tcpClientOnInterface),
      bundleProcessor_(std::make_unique<OSCBundleProcessor>(ignoreBundleTimeTags, OSCBundleLimits{}, queue_.get())) {}

void OSCTransportHandler::attachTransportHandler(std::weak_ptr<OSCTransportHandler> self) {
    self_ = std::move(self);
    bundleProcessor_->setDelegate(self_);
}

void OSCTransportHandler::buildTransport(const OSCTransportSettings& settings) {
    auto next =
        std::make_shared<OSCConnectionTransport>(settings, queue_, self_, self_, udpOnInterface_, tcpClientOnInterface_);
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(transportMutex_);
        previous = std::exchange(transport_, next);
    }
    // Outside the lock: a delegate call under way may need it. Closed after
    // the new one took its place, so its close report finds itself replaced
    // and is not told.
    if (previous) {
        previous->close();
        transportClosed();
    }
}

void OSCTransportHandler::dropTransport() {
    std::shared_ptr<OSCConnectionTransport> previous;
    {
        std::lock_guard lock(transportMutex_);
        previous = std::exchange(transport_, nullptr);
    }
    if (previous) {
        previous->close();
        transportClosed();
    }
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
    transportClosed();
}

void OSCTransportHandler::transportClosed() {
    // What the flood control still holds back is logged with the stop.
    queue_->async([self = self_] {
        if (auto handler = self.lock()) {
            handler->parseFailures_.drain([&](std::string_view kind, std::string_view source, std::uint64_t count) {
                handler->logParseFailuresRepeated(count, kind, source);
            });
            ++handler->clientSummariesGeneration_;
            handler->clientSummariesScheduled_ = false;
            handler->tellClientSummaries(handler->clientConnections_.takeAll());
        }
    });
}

// Receive path, on the class queue.

void OSCTransportHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                     const asio::ip::udp::endpoint& sender) {
    OSCDecodeFailure failure;
    const auto packet = viewOSCPacket(datagram, &failure);
    if (!packet) {
        parseFailed(failure.kind, failure.detail(), sender.address().to_string());
        return;
    }
    currentSender_ = sender.address().to_string();
    receiveOSCPacket(*packet);
    currentSender_.clear();
}

void OSCTransportHandler::didFinishBurst(UDPServer&) { transportDidFinishBurst(); }

void OSCTransportHandler::didReceivePacket(OSCPacket packet, const asio::ip::tcp::endpoint& peer) {
    currentSender_ = peer.address().to_string();
    receiveOSCPacket(std::move(packet));
    currentSender_.clear();
}

void OSCTransportHandler::didFailToDecode(const OSCParseError& error, const asio::ip::tcp::endpoint& peer) {
    parseFailed(error.kind(), error.what(), peer.address().to_string());
}

// Data that is no OSC at all is dropped without a word, and a failure like
// the last one told is not told again. A sender that alternates failures can
// still send them at line rate: one line in full, then a summary at most
// every interval, per sender and kind.
void OSCTransportHandler::parseFailed(OSCParseError::Kind kind, const std::string& detail, const std::string& source) {
    if (kind == OSCParseError::Kind::unrecognisedData) return;
    if (!parseFailureIsNews(detail)) return;
    const auto verdict = parseFailures_.note(OSCParseError::kindText(kind), source);
    if (verdict.logInFull) logParseFailed(detail);
    if (verdict.repeats > 0) logParseFailuresRepeated(verdict.repeats, OSCParseError::kindText(kind), verdict.source);
}

bool OSCTransportHandler::parseFailureIsNews(const std::string& detail) {
    std::optional<std::string> description;
    if (!detail.empty()) description = detail;
    if (description == lastParseFailure_) return false;
    lastParseFailure_ = std::move(description);
    return true;
}

void OSCTransportHandler::logParseFailed(std::string_view detail) {
    Log::oscParseFailed(detail.empty() ? std::string_view("Unknown") : detail);
}

void OSCTransportHandler::logParseFailuresRepeated(std::uint64_t count, std::string_view kind, std::string_view source) {
    Log::oscParseFailuresRepeated(count, kind, source);
}

void OSCTransportHandler::setParseFailureSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    parseFailures_.setInterval(interval);
}

void OSCTransportHandler::didClose(UDPServer& server, const std::optional<std::error_code>& error) {
    // A replaced transport's socket: the report is of the one before.
    if (udpServer() != &server) return;
    serverStopped(error);
}

void OSCTransportHandler::didStopListening(OSCTCPServer& server, const std::optional<std::error_code>& error) {
    if (tcpServer() != &server) return;
    serverStopped(error);
}

void OSCTransportHandler::serverStopped(const std::optional<std::error_code>& error) {
    if (!error) {
        // Closed without a reason: the family shows it stopped, unless it is disabled.
        postConnectionStatus(ConnectionStatus::disconnected());
        return;
    }
    transportDidClose(*error);
    postConnectionStatus(ConnectionStatus::disconnected(QString::fromStdString(error->message())));
}

void OSCTransportHandler::didConnect(const asio::ip::tcp::endpoint& peer) {
    auto t = transport();
    if (!t) return;
    if (t->isServer()) {
        if (clientConnections_.connected(peer.address().to_string())) clientDidConnect(peer);
        scheduleClientSummaries();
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
        if (clientConnections_.disconnected(peer.address().to_string())) clientDidDisconnect(peer);
        scheduleClientSummaries();
        return;
    }
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postConnectionStatus(ConnectionStatus::disconnected(text));
    didDisconnectFromServer(*t, error, std::exchange(clientConnected_, false));
}

// One wake-up when the earliest sender's second ends, never one per connection.
void OSCTransportHandler::scheduleClientSummaries() {
    if (clientSummariesScheduled_) return;
    const auto due = clientConnections_.nextDue();
    if (!due) return;
    clientSummariesScheduled_ = true;
    const auto delay = std::max<std::chrono::steady_clock::duration>(*due - std::chrono::steady_clock::now(), {});
    queue_->asyncAfter(delay, [self = self_, generation = clientSummariesGeneration_] {
        auto handler = self.lock();
        if (!handler || generation != handler->clientSummariesGeneration_) return;
        handler->clientSummariesScheduled_ = false;
        handler->tellClientSummaries(handler->clientConnections_.takeDue());
        handler->scheduleClientSummaries();
    });
}

void OSCTransportHandler::tellClientSummaries(std::vector<TCPConnectionCoalescer::Summary> summaries) {
    for (const auto& summary : summaries) clientConnectionsCoalesced(summary.sender, summary.connections);
}

} // namespace kestrin
