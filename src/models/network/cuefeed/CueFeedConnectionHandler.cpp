/*
 * Runs the UDP listener of a cue feed: it binds the socket, joins the multicast group, reads
 * datagrams and reports the connection's state. attach() has to follow construction, because the
 * delegate and the queued work reach the handler through self_. Datagrams are read at once or,
 * while the widgets are behind, held one at a time until there is room. Refused ones are counted
 * and logged through a filter that sums up repeats. A close is passed on to the main thread before
 * it touches the connection.
 */
#include "models/network/cuefeed/CueFeedConnectionHandler.h"

#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkTexts.h"
#include "models/network/cuefeed/CueFeedLog.h"
#include "models/network/cuefeed/UDPListenerReports.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>

namespace kestrin {

namespace {
// A cast would turn 70000 into 4464, a port nobody chose; here it becomes 0.
std::uint16_t socketPort(std::int64_t port) {
    // Refused when edited, kept as stored when read: never cast.
    return port >= CueFeedConnection::minimumPort && port <= CueFeedConnection::maximumPort
               ? static_cast<std::uint16_t>(port)
               : 0;
}
} // namespace

// The server starts without a delegate, since no weak pointer to this object exists during
// construction. It is only pointed at its interface and port here; start() opens the socket.
CueFeedConnectionHandler::CueFeedConnectionHandler(const std::shared_ptr<CueFeedConnection>& connection,
                                                   NetworkModel* model, std::shared_ptr<SerialQueue> queue,
                                                   Reception reception)
    : ConnectionHandlerOf<CueFeedConnection>(connection, model), queue_(std::move(queue)), reception_(reception),
      udpServer_(std::make_unique<UDPServer>(std::nullopt, 0, std::weak_ptr<UDPServerDelegate>(), queue_)) {
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    pointUDPListener(*udpServer_, interfaceName(), socketPort(connection->port()));
}

CueFeedConnectionHandler::~CueFeedConnectionHandler() = default;

// Until this has run, self_ is empty and the server has no delegate: work queued with self_ finds
// no handler and does nothing.
void CueFeedConnectionHandler::attach(const std::weak_ptr<CueFeedConnectionHandler>& self) {
    self_ = self;
    udpServer_->setDelegate(std::weak_ptr<UDPServerDelegate>(self.lock()));
}

std::string CueFeedConnectionHandler::kindTitle() const {
    const auto connection = typedConnection();
    // The title is used in log lines, which are in English whatever language the application
    // shows.
    return connection ? title(connection->kind()).resolvedEnglish().toStdString() : std::string();
}

std::optional<std::string> CueFeedConnectionHandler::interfaceName() const {
    // With no interface named, a changed interface setting does not count as a move in
    // isRestartRequired().
    if (reception_ == Reception::portOnly) return std::nullopt;
    return udpListenerInterface(typedConnection().get());
}

bool CueFeedConnectionHandler::isStopRequired() {
    return udpListenerStopRequired(typedConnection().get(), udpServer_->isListening());
}

bool CueFeedConnectionHandler::isStartRequired() {
    return udpListenerStartRequired(typedConnection().get(), udpServer_->isListening());
}

bool CueFeedConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    if (udpListenerMoved(*udpServer_, interfaceName(), socketPort(connection->port()))) return true;
    // A family that binds to its interface only for some settings must bind
    // again when they change.
    return udpServer_->isListening() && bindsEveryInterface(*connection) != boundEveryInterface_;
}

void CueFeedConnectionHandler::restart() {
    const auto connection = typedConnection();
    if (!connection) return;
    setHasReceivedData(false);
    // Must come before start(), which gives listen() no address or port of its own.
    pointUDPListener(*udpServer_, interfaceName(), socketPort(connection->port()));
    start();
}

void CueFeedConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    auto& info = connection->info();
    if (!connection->enabled()) {
        info.setStatus(ConnectionStatus::disabled());
        return;
    }
    // Usually on every interface: a socket bound to one address gets no
    // multicast; the group is joined on the chosen interface below.
    const bool everyInterface = bindsEveryInterface(*connection);
    // Tells a new bind from a socket that was listening already, so didStartListening() runs only
    // for the new one.
    bool bound = false;
    // When this fails, the group is not tried and multicastReady keeps its value.
    if (!startUDPListener(
            *connection, connection->port(),
            [&](std::uint16_t) {
                // A socket that listens already stays as it is.
                if (udpServer_->isListening()) return;
                udpServer_->listen(everyInterface);
                boundEveryInterface_ = everyInterface;
                bound = true;
            },
            networkModel() != nullptr))
        return;
    if (bound) didStartListening();
    if (reception_ == Reception::portOnly) return;
    const auto group = multicastGroupOf(*connection);
    if (!group) return;
    // A unicast or malformed hostname leaves the socket listening and only marks the group as not
    // joined.
    if (!CueFeedConnection::multicastGroup(*group)) {
        connection->setMulticastReady(false);
        return;
    }
    // A failed join does not close the listener. It clears the flag, by which revive() knows to
    // try the join again.
    try {
        udpServer_->joinMulticastGroup(group->toStdString());
        connection->setMulticastReady(true);
    } catch (const std::exception&) {
        connection->setMulticastReady(false);
    }
}

void CueFeedConnectionHandler::stop() {
    // multicastReady stays as the last join left it; the next start sets it.
    udpServer_->close();
    summariseRefusals();
}

void CueFeedConnectionHandler::summariseRefusals() {
    // A flood that ended since the last summary still gets its line.
    queue_->async([weak = self_] {
        const auto self = weak.lock();
        if (!self) return;
        const auto kind = self->kindTitle();
        self->refusals_.drain([&](std::string_view reason, std::string_view source, std::uint64_t count) {
            Log::cueFeedDatagramsDroppedRepeated(kind, count, reason, source);
        });
    });
}

void CueFeedConnectionHandler::pushSettings(const Connection& edited) {
    const auto connection = typedConnection();
    // Compares identity, not settings: only an edit of this handler's own connection counts. If
    // that connection is gone the pointer is null and cannot match, so the dereference below is
    // not reached.
    if (&edited != connection.get() || reception_ == Reception::portOnly) return;
    joinMulticastGroup(multicastGroupOf(*connection));
}

// Repairs only what is missing: a closed socket gets the full start(), a listening one without its
// group just the join. A disabled connection is left alone.
void CueFeedConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return;
    if (!udpServer_->isListening()) {
        start();
    } else if (reception_ == Reception::multicastGroup && !connection->multicastReady()) {
        if (const auto group = multicastGroupOf(*connection)) joinMulticastGroup(*group);
    }
}

// Moves a listening socket to another group without binding it again. The old groups are left
// first, then the wanted one is joined; none wanted means only leaving.
void CueFeedConnectionHandler::joinMulticastGroup(const std::optional<QString>& group) {
    const auto connection = typedConnection();
    if (!connection || !udpServer_->isListening() || reception_ == Reception::portOnly) return;
    const std::optional<std::string> wanted = group ? std::optional(group->toStdString()) : std::nullopt;
    // A copy of the set, so leaving groups in the loop does not disturb the iteration.
    const auto joined = udpServer_->joinedMulticastGroups();
    if (wanted && joined.count(*wanted)) return;
    for (const auto& old : joined) {
        try {
            udpServer_->leaveMulticastGroup(old);
        } catch (const std::exception&) {
            // A failed leave ends the move before the new group is joined; the cleared flag lets
            // revive() try again.
            connection->setMulticastReady(false);
            return;
        }
    }
    if (!wanted) {
        // With no group wanted there is nothing left to join, and that counts as ready.
        connection->setMulticastReady(true);
        return;
    }
    try {
        udpServer_->joinMulticastGroup(*wanted);
        connection->setMulticastReady(true);
    } catch (const std::exception&) {
        connection->setMulticastReady(false);
    }
}

void CueFeedConnectionHandler::reportStatus(bool listening, const std::optional<QString>& error, bool postEvent) {
    const auto connection = typedConnection();
    if (!connection) return;
    reportUDPListenerStatus(*connection, listening, error, postEvent && networkModel());
}

void CueFeedConnectionHandler::didReceive(UDPServer&, std::span<const std::uint8_t> datagram,
                                          const asio::ip::udp::endpoint& sender) {
    if (holdsBackWhileWidgetsAreBehind() && widgetTurns_.full()) {
        hold(datagram, sender);
        return;
    }
    // A newer datagram replaces the held one. Left in place, the held one would be read later and
    // put an older state over this one.
    dropHeld();
    readDatagram(datagram, sender);
}

// If three datagrams arrive while the widgets are full, the first two are refused in turn, the
// third waits, and a single callback is registered for it.
void CueFeedConnectionHandler::hold(std::span<const std::uint8_t> datagram, const asio::ip::udp::endpoint& sender) {
    // Only the newest waits: a console ends a burst on the state to show.
    dropHeld();
    // The bytes are copied because the span owns nothing and the held datagram outlives this call.
    held_ = HeldDatagram{{datagram.begin(), datagram.end()}, sender};
    if (heldWaitsForRoom_) return;
    heldWaitsForRoom_ = true;
    // The callback only moves on to the queue, so readHeld() does not depend on the thread that
    // reports room. The queue is captured by itself, so the handler need not be alive for that
    // step.
    widgetTurns_.whenRoom([weak = self_, queue = queue_] {
        queue->async([weak] {
            if (const auto self = weak.lock()) self->readHeld();
        });
    });
}

// A dropped datagram goes through the same count and log filter as a malformed one, under its own
// sender.
void CueFeedConnectionHandler::dropHeld() {
    if (!held_) return;
    const auto dropped = std::move(*held_);
    held_.reset();
    refuseDatagram("the widgets are behind", fmt::format("{} turns wait for the widgets", widgetTurns_.waiting()),
                   dropped.sender);
}

void CueFeedConnectionHandler::readHeld() {
    // Cleared first, so that hold() below can register a new wait; still set, it would make hold()
    // return early and the datagram would have no callback to read it.
    heldWaitsForRoom_ = false;
    // A newer datagram may have taken its place between the callback and this call.
    if (!held_) return;
    auto datagram = std::move(*held_);
    held_.reset();
    if (widgetTurns_.full()) {
        // held_ is empty by now, so holding the datagram again does not count it as refused.
        hold(datagram.bytes, datagram.sender);
        return;
    }
    readDatagram(datagram.bytes, datagram.sender);
    // The held datagram is read outside the server's own burst, so its end has to be signalled
    // here.
    finishBurst();
}

void CueFeedConnectionHandler::readDatagram(std::span<const std::uint8_t> datagram,
                                            const asio::ip::udp::endpoint& sender) {
    try {
        CueFeedDatagram::read(datagram, [this](const CueFeedDatagram::Value& json) { applyDatagram(json); });
    } catch (const CueFeedDatagram::RefusedError& error) {
        refuse(error, sender);
    } catch (const StoredValueError& error) {
        refuse(CueFeedDatagram::RefusedError(CueFeedDatagram::Refusal::wrongShape, error.what()), sender);
    }
}

void CueFeedConnectionHandler::applyDatagram(const CueFeedDatagram::Value&) {
    // readDatagram() catches this and refuses the datagram as wrongShape.
    throw StoredValueError("this feed reads no JSON");
}

void CueFeedConnectionHandler::refuse(const CueFeedDatagram::RefusedError& error,
                                      const asio::ip::udp::endpoint& sender) {
    refuseDatagram(CueFeedDatagram::refusalText(error.refusal()), error.what(), sender);
}

void CueFeedConnectionHandler::refuseDatagram(const char* reason, std::string_view detail,
                                              const asio::ip::udp::endpoint& sender) {
    // Counts each refusal, including those the filter keeps out of the log.
    refused_.fetch_add(1);
    // By host: a sender that changes its port is still one source.
    const std::string source = sender.address().to_string();
    const auto verdict = refusals_.note(reason, source);
    // The two answers are independent: one refusal can be logged in full, add a summary of earlier
    // repeats, do both or do neither. The summary names the source the filter returns with it.
    if (verdict.logInFull) Log::cueFeedDatagramDropped(kindTitle(), source, reason, detail);
    if (verdict.repeats > 0) Log::cueFeedDatagramsDroppedRepeated(kindTitle(), verdict.repeats, reason, verdict.source);
}

void CueFeedConnectionHandler::setRefusalSummaryInterval(LogRepeatFilter::Clock::duration interval) {
    refusals_.setInterval(interval);
}

void CueFeedConnectionHandler::didFinishBurst(UDPServer&) { finishBurst(); }

void CueFeedConnectionHandler::didClose(UDPServer&, const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    // The connection's status belongs to the main thread, so only the finished text crosses over.
    postToMain(self_, [weak = self_, text] {
        if (const auto self = weak.lock()) self->closedOnMain(text);
    });
}

void CueFeedConnectionHandler::closedOnMain(const std::optional<QString>& error) {
    const auto connection = typedConnection();
    // The listener may have been started again while this call waited; the close is then out of
    // date and must not overwrite the new status.
    if (!connection || udpServer_->isListening()) return;
    reportUDPListenerClosed(*connection, error, networkModel() != nullptr);
}

} // namespace kestrin
