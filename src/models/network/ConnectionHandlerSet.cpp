/*
 * Keeps a list of live handlers for each kind and takes them through their life for the network
 * model. add has the kind's descriptor build a handler and puts it in the list without starting
 * it; startAll, applySettings and the heartbeat then act on it until remove stops and drops it.
 * The callback changed_ runs after a list has its new contents, so it reads the new state. Loops
 * that start, stop, remove or revive handlers walk a copy of the list, so a call that alters the
 * list does not disturb the walk.
 */
#include "models/network/ConnectionHandlerSet.h"

#include "models/network/NetworkModel.h"

#include <algorithm>

namespace kestrin {

namespace {

// The first handler whose connection is alive and has the id.
template <class Handlers>
typename Handlers::value_type findHandler(const Handlers& handlers, const QUuid& connectionId) {
    // With duplicates the earliest handler wins. The local shared pointer keeps the connection
    // alive while its id is read, and a handler whose connection is gone never matches.
    for (const auto& handler : handlers) {
        auto connection = handler->connection();
        if (connection && connection->id() == connectionId) return handler;
    }
    return nullptr;
}

} // namespace

template <class Kind, class ConnectionT, class HandlerT>
ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::ConnectionHandlerSet(NetworkModel& model,
                                                                        std::vector<Kind> visitOrder,
                                                                        std::function<void(Kind)> changed)
    : model_(model), visitOrder_(std::move(visitOrder)), changed_(std::move(changed)) {
    // Indexing creates an empty list for each visited kind. A kind missing from the visit order
    // still gets a list from add, but the loops over all kinds pass it by, so the order must name
    // each kind that is to be started and stopped.
    for (auto kind : visitOrder_) handlers_[kind];
}

template <class Kind, class ConnectionT, class HandlerT>
auto ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::handlers(Kind kind) const -> const Handlers& {
    // The static empty list gives the returned reference something lasting to point to when the
    // kind has no entry.
    static const Handlers none;
    const auto found = handlers_.find(kind);
    return found == handlers_.end() ? none : found->second;
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::setHandlers(Kind kind, Handlers handlers) {
    auto& current = handlers_[kind];
    // Compared before the move, while the old list is still there. Lengths count too, and a null
    // pointer on either side counts as a difference. Going from handlers A, B to B, A therefore
    // reports a change, while new pointers with the same ids in the same order are stored without
    // one.
    const bool same = std::equal(current.begin(), current.end(), handlers.begin(), handlers.end(),
                                 [](const auto& x, const auto& y) { return x && y && x->id() == y->id(); });
    current = std::move(handlers);
    if (!same) changed_(kind);
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::add(const std::shared_ptr<ConnectionT>& connection) {
    if (!model_.document() || !connection) return;
    const Kind kind = connection->kind();
    // An unregistered kind, a refused object or a null result from make ends here with the list
    // untouched and no change reported. There is no check for an existing handler, so adding the
    // same connection twice gives two.
    auto d = ConnectionHandlerFactory::descriptor(kind);
    if (!d || !d->make) return;
    if (d->accepts && !d->accepts(*connection)) return;
    auto handler = d->make(connection, model_, model_.handlerContext(d->deviceNameMaxBytes));
    if (!handler) return;
    handlers_[kind].push_back(std::move(handler));
    changed_(kind);
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::remove(const ConnectionT& connection) {
    const Kind kind = connection.kind();
    auto d = ConnectionHandlerFactory::descriptor(kind);
    if (!d || (d->accepts && !d->accepts(connection))) return;
    auto& handlers = handlers_[kind];
    const QUuid connectionId = connection.id();
    // Leaves early when nothing matches, so that changed_ does not run for a list that stayed the
    // same.
    if (!findHandler(handlers, connectionId)) return;
    // Every handler of the connection stops, so none keeps a socket or an
    // input after it leaves the model; then all are dropped at once.
    Handlers kept;
    // Holds the handlers until the end of the call, so they outlive their removal from the list.
    // Handlers whose connection is gone match no id and go to the kept list.
    Handlers removed;
    for (const auto& handler : handlers) {
        auto held = handler->connection();
        (held && held->id() == connectionId ? removed : kept).push_back(handler);
    }
    // The stops run while the list still contains these handlers; the list is replaced after the
    // last one.
    for (const auto& handler : removed) handler->stop();
    handlers = std::move(kept);
    changed_(kind);
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::applySettings(ConnectionT& connection) {
    auto d = ConnectionHandlerFactory::descriptor(connection.kind());
    if (!d || (d->accepts && !d->accepts(connection))) return;
    // The returned shared pointer keeps the handler alive through the calls below, even if one of
    // them changes the list.
    auto handler = findHandler(Handlers(handlers(connection.kind())), connection.id());
    if (!handler) return;
    if (!connection.enabled()) {
        auto& info = connection.info();
        info.setStatus(ConnectionStatus::disabled());
        // A second link (Eos's controls client) reads disabled with the first.
        if (info.controlStatus()) info.setControlStatus(ConnectionStatus::disabled());
    }
    // Comes before the questions, so a setting the transport has just taken over live need not
    // count as a difference that calls for a restart.
    handler->pushSettings(connection);
    if (handler->isStopRequired()) handler->stop();
    // A restart also serves a transport that is not running. If a connection was just disabled,
    // stop has run above and both questions should answer no, so the handler ends in
    // settingsApplied.
    if (handler->isRestartRequired() || handler->isStartRequired()) {
        handler->restart();
    } else {
        handler->settingsApplied(connection);
    }
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::startAll() {
    for (auto kind : visitOrder_) {
        auto d = ConnectionHandlerFactory::descriptor(kind);
        if (!d) continue;
        const Handlers list = handlers(kind);
        // A descriptor with its own startAll replaces the start of each handler, so a handler is
        // not started twice.
        if (d->startAll) {
            d->startAll(model_, list);
            continue;
        }
        for (const auto& handler : list) handler->start();
    }
}

// Asks no descriptor, so handlers of a kind that is no longer registered are stopped as well. They
// stay in their lists and can be started again.
template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::stopAll() {
    for (auto kind : visitOrder_)
        for (const auto& handler : Handlers(handlers(kind))) handler->stop();
}

// The copy is essential here, because remove replaces the list being walked. If two handlers share
// a connection, the first remove drops both and the second finds no match and returns. Handlers
// whose connection is gone are passed over.
template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::removeAll() {
    for (auto kind : visitOrder_)
        for (const auto& handler : Handlers(handlers(kind)))
            if (auto connection = handler->connection()) remove(*connection);
}

template <class Kind, class ConnectionT, class HandlerT>
void ConnectionHandlerSet<Kind, ConnectionT, HandlerT>::reviveAll() {
    for (auto kind : visitOrder_) {
        auto d = ConnectionHandlerFactory::descriptor(kind);
        // A kind without a descriptor falls through to the loop below and its handlers are still
        // revived, whereas startAll skips such a kind.
        if (d && d->reviveAll) {
            d->reviveAll(model_, handlers(kind));
            continue;
        }
        for (const auto& handler : Handlers(handlers(kind))) {
            auto connection = handler->connection();
            if (connection && connection->enabled()) handler->revive();
        }
    }
}

// The member functions are defined in this source, so these two instantiations are the ones other
// sources can link to.
template class ConnectionHandlerSet<ConnectionKind, Connection, ConnectionHandler>;
template class ConnectionHandlerSet<ActionsConnectionKind, ActionsConnection, ActionsConnectionHandler>;

} // namespace kestrin
