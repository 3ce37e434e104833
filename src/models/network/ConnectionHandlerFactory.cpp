#include "models/network/ConnectionHandlerFactory.h"

#include <map>
#include <mutex>

namespace kestrin {

namespace {

// Built on first use; families register at static initialisation, tests
// around their cases.
template <class Key, class Value>
struct Table {
    std::mutex mutex;
    std::map<Key, Value> entries;

    std::optional<Value> put(Key key, std::optional<Value> value) {
        std::lock_guard lock(mutex);
        std::optional<Value> previous;
        if (auto it = entries.find(key); it != entries.end()) {
            previous = std::move(it->second);
            entries.erase(it);
        }
        if (value) entries.emplace(key, std::move(*value));
        return previous;
    }
    std::optional<Value> get(Key key) {
        std::lock_guard lock(mutex);
        if (auto it = entries.find(key); it != entries.end()) return it->second;
        return std::nullopt;
    }
};

Table<ConnectionKind, ConnectionKindDescriptor>& connectionTable() {
    static Table<ConnectionKind, ConnectionKindDescriptor> table;
    return table;
}

Table<ActionsConnectionKind, ActionsKindDescriptor>& actionsTable() {
    static Table<ActionsConnectionKind, ActionsKindDescriptor> table;
    return table;
}

} // namespace

std::optional<ConnectionKindDescriptor> ConnectionHandlerFactory::registerKind(ConnectionKind kind,
                                                                               ConnectionKindDescriptor d) {
    return connectionTable().put(kind, std::move(d));
}

std::optional<ConnectionKindDescriptor> ConnectionHandlerFactory::descriptor(ConnectionKind kind) {
    return connectionTable().get(kind);
}

void ConnectionHandlerFactory::restore(ConnectionKind kind, std::optional<ConnectionKindDescriptor> d) {
    connectionTable().put(kind, std::move(d));
}

std::optional<ActionsKindDescriptor> ConnectionHandlerFactory::registerActionsKind(ActionsConnectionKind kind,
                                                                                   ActionsKindDescriptor d) {
    return actionsTable().put(kind, std::move(d));
}

std::optional<ActionsKindDescriptor> ConnectionHandlerFactory::actionsDescriptor(ActionsConnectionKind kind) {
    return actionsTable().get(kind);
}

void ConnectionHandlerFactory::restoreActions(ActionsConnectionKind kind, std::optional<ActionsKindDescriptor> d) {
    actionsTable().put(kind, std::move(d));
}

} // namespace kestrin
