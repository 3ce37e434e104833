#include "families/sacn/model/SACNConnectionHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkLog.h"
#include "models/network/NetworkModel.h"
#include "models/network/cuefeed/UDPListenerReports.h"
#include "models/network/sacn/SACNSocketPool.h"
#include "families/sacn/model/WidgetSACNHandlers.h"

#include <utility>

namespace kestrin {

namespace {
std::set<std::string> interfaceSet(const QString& interface) {
    if (interface.isEmpty()) return {};
    return {interface.toStdString()};
}
} // namespace

const std::shared_ptr<SerialQueue>& SACNConnectionHandler::queue() {
    // A thread of its own: every datagram wakes it, and a pool hop would cost more than the reading.
    static const std::shared_ptr<SerialQueue> shared = SerialQueue::named(queueLabel, SerialQueue::Kind::ownThread);
    return shared;
}

ConnectionKindDescriptor SACNConnectionHandler::descriptor() {
    auto kind = ConnectionKindDescriptor::forClass<SACNConnection>(
        [](const std::shared_ptr<SACNConnection>& connection, NetworkModel& model, const HandlerContext&) {
            return make(connection, &model, model.service<ConnectionWidgetFeeds>());
        });
    kind.queue = queue();
    return kind;
}

std::shared_ptr<SACNConnectionHandler> SACNConnectionHandler::make(const std::shared_ptr<SACNConnection>& connection,
                                                                   NetworkModel* model,
                                                                   std::shared_ptr<ConnectionWidgetFeeds> feeds,
                                                                   std::uint16_t port) {
    auto handler = std::make_shared<SACNConnectionHandler>(connection, model, std::move(feeds), port);
    handler->weakSelf_ = handler;
    return handler;
}

SACNConnectionHandler::SACNConnectionHandler(const std::shared_ptr<SACNConnection>& connection, NetworkModel* model,
                                             std::shared_ptr<ConnectionWidgetFeeds> feeds, std::uint16_t port)
    : ConnectionHandlerOf<SACNConnection>(connection, model), feeds_(std::move(feeds)), port_(port) {
    if (!connection) return;
    connection->info().setStatus(connection->enabled() ? ConnectionStatus::initialized() : ConnectionStatus::disabled());
    makeReceiver();
}

void SACNConnectionHandler::makeReceiver() {
    const auto connection = typedConnection();
    if (!connection) return;
    auto made = SACNReceiver::make(interfaceSet(connection->interface()), connection->universe(), queue(), port_);
    std::shared_ptr<SACNReceiver> previous;
    {
        std::lock_guard lock(mutex_);
        interface_ = connection->interface();
        previous = std::exchange(receiver_, std::move(made));
    }
    // The old receiver's socket must not outlive it.
    if (previous) previous->stop();
    queue()->sync([&] { universe_ = connection->universe(); });
}

std::shared_ptr<SACNReceiver> SACNConnectionHandler::receiver() const {
    std::lock_guard lock(mutex_);
    return receiver_;
}

sacn::Levels SACNConnectionHandler::levels() const { return published_.load(); }

bool SACNConnectionHandler::isStopRequired() {
    const auto connection = typedConnection();
    if (!connection) return true;
    if (connection->enabled()) return false;
    const auto r = receiver();
    return r && r->isListening();
}

bool SACNConnectionHandler::isStartRequired() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return false;
    const auto r = receiver();
    return !r || !r->isListening();
}

bool SACNConnectionHandler::isRestartRequired() {
    const auto connection = typedConnection();
    if (!connection) return false;
    const auto r = receiver();
    return !r || r->universe() != connection->universe();
}

void SACNConnectionHandler::restart() {
    if (!typedConnection()) return;
    setHasReceivedData(false);
    makeReceiver();
    start();
}

void SACNConnectionHandler::start() {
    const auto connection = typedConnection();
    if (!connection) return;
    if (!connection->enabled()) {
        connection->info().setStatus(ConnectionStatus::disabled());
        return;
    }
    const auto r = receiver();
    if (!r) {
        // Nothing can be received: say so rather than claim to listen.
        const QString why = localized("CONNECTION_SACN_UNIVERSE_OUT_OF_RANGE");
        const auto status = ConnectionStatus::disconnected(why, false);
        if (connection->info().status() == status) return;
        connection->info().setStatus(status);
        reportStatus(false, why, true);
        return;
    }
    r->setDelegate(std::weak_ptr<SACNReceiverDelegate>(weakSelf_.lock()));
    startUDPListener(*connection, port_, [&](std::uint16_t) { r->start(); }, networkModel() != nullptr);
}

void SACNConnectionHandler::stop() {
    if (const auto r = receiver()) r->stop();
}

void SACNConnectionHandler::pushSettings(const Connection& edited) {
    if (&edited != typedConnection().get()) return;
    setInterface(edited.interface());
}

void SACNConnectionHandler::revive() {
    const auto connection = typedConnection();
    if (!connection || !connection->enabled()) return;
    const auto r = receiver();
    if (r && !r->isListening()) start();
}

void SACNConnectionHandler::setInterface(const QString& interface) {
    std::shared_ptr<SACNReceiver> r;
    {
        std::lock_guard lock(mutex_);
        if (interface == interface_) return;
        interface_ = interface;
        r = receiver_;
    }
    if (!r) return;
    try {
        r->setInterfaces(interfaceSet(interface));
    } catch (const std::system_error& error) {
        Log::sACNError("Failed to change interfaces with error " + error.code().message());
    } catch (const std::exception&) {
    }
}

void SACNConnectionHandler::refreshWidgets() { deliver(); }

void SACNConnectionHandler::receiverMergedData(SACNReceiver& receiver, std::uint16_t universe,
                                               const sacn::Levels& levels) {
    // One copy, written on the queue and read by any thread.
    if (universe != universe_ || published_.holds(levels)) return;
    published_.store(levels);
    // Once a turn: the sockets take their bursts twice a picture, at the pictures' rate of now.
    if (deliver() && receiver.pool()) receiver.pool()->setBurstSpacing(WidgetTurnPacing::burstSpacing(*feeds_));
}

bool SACNConnectionHandler::deliver() const {
    const auto feeds = feeds_;
    if (!feeds || !networkModel() || widgetTurnPosted_.load(std::memory_order_relaxed)) return false;
    // Most universes a show sends have no widget: their levels wake nobody.
    if (boundWidgets_.feedsNobody(*feeds) || widgetTurnPosted_.exchange(true)) return false;
    const auto wait = widgetPacing_.delay(*feeds);
    WidgetTurnPacing::post(*feeds->queue(), wait, [feeds, connectionId = connectionId(), weak = weakSelf_] {
        const auto self = weak.lock();
        if (!self) return;
        // Levels stored from here on post the next turn.
        self->widgetTurnPosted_ = false;
        self->widgetPacing_.turnBegins();
        const auto levels = self->levels();
        self->boundWidgets_.forEach(*feeds, connectionId, [&levels](const auto& widget) { widget->update(levels); });
    });
    return true;
}

void SACNConnectionHandler::receiverSocketClosed(SACNReceiver& receiver, const std::optional<std::string>&,
                                                 const std::optional<std::error_code>& error) {
    std::optional<QString> text;
    if (error) text = QString::fromStdString(error->message());
    postToMain(weakSelf_, [weak = weakSelf_, which = receiver.weak_from_this(), text] {
        if (const auto self = weak.lock()) self->closedOnMain(which.lock(), text);
    });
}

void SACNConnectionHandler::closedOnMain(const std::shared_ptr<SACNReceiver>& closed,
                                         const std::optional<QString>& error) {
    const auto connection = typedConnection();
    if (!connection) return;
    // A receiver replaced since, or one listening again, has nothing to say.
    const auto current = receiver();
    if (!closed || closed != current || current->isListening()) return;
    reportUDPListenerClosed(*connection, error, networkModel() != nullptr);
}

void SACNConnectionHandler::reportStatus(bool listening, const std::optional<QString>& error, bool post) {
    const auto connection = typedConnection();
    if (!connection) return;
    reportUDPListenerStatus(*connection, listening, error, post && networkModel());
}

} // namespace kestrin
