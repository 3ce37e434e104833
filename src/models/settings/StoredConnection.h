#pragma once

#include "foundation/StoredJson.h"
#include "models/network/ActionsConnection.h"
#include "models/network/Connection.h"

#include <memory>

namespace kestrin {

// A connection of a kind whose settings this build does not read. It keeps
// its stored object and writes it back unchanged, with the common settings
// the operator can still edit (name, enabled) brought up to date. No handler
// runs for it: the families' descriptors accept only their own classes.
// Main thread, as its base.
class StoredConnection : public Connection {
public:
    // The object must hold a UUID "id"; "name" and "enabled" are read when
    // present. StoredValueError otherwise.
    static std::shared_ptr<StoredConnection> decode(ConnectionKind kind, const stored::Json& object);
    ConnectionKind kind() const override { return kind_; }
    stored::Json encode() const;

    StoredConnection(ConnectionKind kind, stored::Json object);

private:
    ConnectionKind kind_;
    stored::Json object_;
};

// The same for an actions source.
class StoredActionsConnection : public ActionsConnection {
public:
    static std::shared_ptr<StoredActionsConnection> decode(ActionsConnectionKind kind, const stored::Json& object);
    ActionsConnectionKind kind() const override { return kind_; }
    stored::Json encode() const;

    StoredActionsConnection(ActionsConnectionKind kind, stored::Json object);

private:
    ActionsConnectionKind kind_;
    stored::Json object_;
};

// The common keys of any connection or actions source ("id", "name",
// "enabled", "interface", "hostname"): the stored form of a class whose own
// form is not built yet.

// The "id" of a stored connection object; StoredValueError when missing or not a UUID.
QUuid storedConnectionId(const stored::Json& object);

} // namespace kestrin
