#include "models/network/ConnectionTypeRegistry.h"

#include "models/network/Connection.h"
#include "models/network/FoundDevice.h"

#include <map>
#include <mutex>

namespace kestrin {

namespace {

struct Table {
    std::mutex mutex;
    std::map<ConnectionKind, ConnectionType> types;
};

// Made on first use, so registrations from static initialisers in any order work.
Table& table() {
    static Table instance;
    return instance;
}

} // namespace

std::optional<ConnectionType> ConnectionTypeRegistry::registerType(ConnectionKind kind, ConnectionType type) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    std::optional<ConnectionType> previous;
    if (auto it = t.types.find(kind); it != t.types.end()) previous = std::move(it->second);
    t.types[kind] = std::move(type);
    return previous;
}

std::optional<ConnectionType> ConnectionTypeRegistry::type(ConnectionKind kind) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.types.find(kind); it != t.types.end()) return it->second;
    return std::nullopt;
}

std::vector<ConnectionKind> ConnectionTypeRegistry::registeredKinds() {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<ConnectionKind> kinds;
    for (const auto& [kind, type] : t.types) kinds.push_back(kind);
    return kinds;
}

void ConnectionTypeRegistry::restore(ConnectionKind kind, std::optional<ConnectionType> type) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (type) {
        t.types[kind] = std::move(*type);
    } else {
        t.types.erase(kind);
    }
}

std::shared_ptr<Connection> ConnectionTypeRegistry::make(ConnectionKind kind) {
    auto entry = type(kind);
    if (!entry || !entry->make) return nullptr;
    return entry->make();
}

std::shared_ptr<Connection> ConnectionTypeRegistry::duplicate(const Connection& connection) {
    auto entry = type(connection.kind());
    if (!entry || !entry->duplicate) return nullptr;
    return entry->duplicate(connection);
}

std::shared_ptr<Connection> ConnectionTypeRegistry::make(const FoundDevice& device) {
    auto entry = type(device.connectionKind());
    if (!entry || !entry->fromFoundDevice) return nullptr;
    return entry->fromFoundDevice(device);
}

} // namespace kestrin
