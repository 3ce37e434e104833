#pragma once

#include "foundation/StoredJson.h"
#include "models/network/ConnectionKind.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class Connection;
class FoundDevice;

// One member a family's stored form describes beyond the common ones, by its
// key: its stored value on a connection (null when unset, or when the
// connection is not of the family's class), and how a stored value is read
// into one as a document is read (StoredValueError when refused; nothing is
// handed to the document).
struct StoredMember {
    std::string key;
    std::function<stored::Json(const Connection&)> value;
    std::function<void(Connection&, const stored::Json&)> read;
};

// How the settings document makes a connection of one kind: new with the
// family's defaults, a copy of another of the same class, or from a device
// the family's discovery found.
struct ConnectionType {
    std::function<std::shared_ptr<Connection>()> make;
    std::function<std::shared_ptr<Connection>(const Connection&)> duplicate;
    // The family's stored form. Without a decoder the document keeps the
    // stored object as it was read; decode throws StoredValueError for an
    // object it refuses, and encode is given only connections of the class.
    std::function<std::shared_ptr<Connection>(const stored::Json&)> decode = {};
    std::function<stored::Json(const Connection&)> encode = {};
    // A new, enabled connection to the found device; none for a device the
    // family does not know. Without it no found device becomes a connection.
    std::function<std::shared_ptr<Connection>(const FoundDevice&)> fromFoundDevice = {};
    // The members the family's stored form describes, in their stored order.
    std::function<std::vector<StoredMember>()> members = {};
    // A family whose connections bind to no interface stores none; its
    // connections read back with the system's choice.
    bool storesInterface = true;
    // Blanks, in one stored connection, what must not leave the computer in a
    // support bundle (a passcode); none when nothing is private.
    std::function<void(stored::Json&)> redactForSupport = {};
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
    // Through the type of the device's kind; none when that kind makes no
    // connections from found devices.
    static std::shared_ptr<Connection> make(const FoundDevice& device);
};

// A family's one line: a static of this type in its source file adds the
// family when the program starts.
struct ConnectionTypeRegistration {
    ConnectionTypeRegistration(ConnectionKind kind, ConnectionType type) {
        ConnectionTypeRegistry::registerType(kind, std::move(type));
    }
};

} // namespace kestrin
