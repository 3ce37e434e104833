#pragma once

#include "foundation/StoredJson.h"
#include "models/network/ConnectionKind.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class Connection;

// How the settings document makes a connection of one kind: new with the
// family's defaults, or a copy of another of the same class.
struct ConnectionType {
    std::function<std::shared_ptr<Connection>()> make;
    std::function<std::shared_ptr<Connection>(const Connection&)> duplicate;
    // The family's stored form. Without a decoder the document keeps the
    // stored object as it was read; decode throws StoredValueError for an
    // object it refuses, and encode is given only connections of the class.
    std::function<std::shared_ptr<Connection>(const stored::Json&)> decode = {};
    std::function<stored::Json(const Connection&)> encode = {};
};

// Kind to settings class. Each family adds its own entry (see
// ConnectionTypeRegistration); nothing here names a family.
class ConnectionTypeRegistry {
public:
    ConnectionTypeRegistry() = delete;

    // Replaces an entry of the same kind; returns the one it replaced.
    static std::optional<ConnectionType> registerType(ConnectionKind kind, ConnectionType type);
    static std::optional<ConnectionType> type(ConnectionKind kind);
    // The kinds some family has registered, in raw order.
    static std::vector<ConnectionKind> registeredKinds();
    // Restores an entry as it was before registerType (none removes it).
    static void restore(ConnectionKind kind, std::optional<ConnectionType> type);

    // None when the kind has no entry or its class refused.
    static std::shared_ptr<Connection> make(ConnectionKind kind);
    // A copy with a fresh id and status record; none for an unregistered kind.
    static std::shared_ptr<Connection> duplicate(const Connection& connection);
};

// A family's one line: a static of this type in its source file adds the
// family when the program starts.
struct ConnectionTypeRegistration {
    ConnectionTypeRegistration(ConnectionKind kind, ConnectionType type) {
        ConnectionTypeRegistry::registerType(kind, std::move(type));
    }
};

} // namespace kestrin
