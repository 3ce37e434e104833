#pragma once

#include "models/network/ConnectionHandlerFactory.h"

#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kestrin {

class NetworkModel;

// The live handlers of every kind of one enumeration (the show connections,
// or the actions sources), and the steps the network model takes with them:
// made through the kind registry, started, stopped, removed, given edited
// settings and revived. Kinds are visited in the order given at construction.
// Main thread, as the model that owns it.
template <class Kind, class ConnectionT, class HandlerT>
class ConnectionHandlerSet {
public:
    using Descriptor = KindDescriptor<ConnectionT, HandlerT>;
    using HandlerPtr = std::shared_ptr<HandlerT>;
    using Handlers = std::vector<HandlerPtr>;

    // changed runs whenever the handler list of a kind changes.
    ConnectionHandlerSet(NetworkModel& model, std::vector<Kind> visitOrder, std::function<void(Kind)> changed);

    const std::vector<Kind>& kinds() const { return visitOrder_; }
    // In creation order.
    const Handlers& handlers(Kind kind) const;
    // Stored silently when the same handler ids stand in the same order.
    void setHandlers(Kind kind, Handlers handlers);

    // Nothing without a document, or for an object its kind refuses.
    void add(const std::shared_ptr<ConnectionT>& connection);
    // Stops every handler of the connection (duplicates too) and drops them.
    void remove(const ConnectionT& connection);
    // The first handler of the connection takes its edited settings: stopped,
    // (re)started or told that nothing needed either.
    void applySettings(ConnectionT& connection);

    void startAll();
    void stopAll();
    // Removes the handler of every live connection.
    void removeAll();
    // Revives the handlers of the enabled connections that live.
    void reviveAll();

private:
    NetworkModel& model_;
    const std::vector<Kind> visitOrder_;
    const std::function<void(Kind)> changed_;
    std::map<Kind, Handlers> handlers_;
};

} // namespace kestrin
