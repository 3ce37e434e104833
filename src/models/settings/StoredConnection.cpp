/*
 * Keeps connections and actions sources as the JSON object they were stored in. Decoding takes the
 * id, name and enabled state from the object and holds on to the whole of it; encoding returns a
 * copy with name and enabled brought up to date. Both classes share the same two helpers, so they
 * treat these settings alike.
 */
#include "models/settings/StoredConnection.h"

#include "foundation/LogText.h"

namespace kestrin {

QUuid storedConnectionId(const stored::Json& object) { return decodeConnectionId(object); }

namespace {

// Reads the common settings a stored object carries into the connection.
template <class C>
void readCommon(C& connection, const stored::Json& object) {
    // A missing key leaves the connection's own default in place; one of the wrong type is left to
    // the stored:: converters.
    if (const auto* name = stored::find(object, "name"))
        connection.info().setName(QString::fromStdString(stored::toString(*name, "name")));
    if (const auto* enabled = stored::find(object, "enabled")) connection.setEnabled(stored::toBool(*enabled, "enabled"));
}

// The stored object with the common settings as they are now.
stored::Json withCommon(stored::Json object, const ConnectionBase& connection) {
    // Only keys the object already has are updated, so encoding adds none.
    if (object.contains("name")) object["name"] = connection.info().name().toStdString();
    if (object.contains("enabled")) object["enabled"] = connection.enabled();
    return object;
}

} // namespace

StoredConnection::StoredConnection(ConnectionKind kind, stored::Json object)
    : Connection(QString()), kind_(kind), object_(std::move(object)) {
    // Reads from object_, because the parameter has been moved from by now.
    setId(storedConnectionId(object_));
    readCommon(*this, object_);
}

std::shared_ptr<StoredConnection> StoredConnection::decode(ConnectionKind kind, const stored::Json& object) {
    return makeConnection<StoredConnection>(kind, object);
}

stored::Json StoredConnection::encode() const { return withCommon(object_, *this); }

StoredActionsConnection::StoredActionsConnection(ActionsConnectionKind kind, stored::Json object)
    : ActionsConnection(QString()), kind_(kind), object_(std::move(object)) {
    setId(storedConnectionId(object_));
    readCommon(*this, object_);
}

std::shared_ptr<StoredActionsConnection> StoredActionsConnection::decode(ActionsConnectionKind kind,
                                                                         const stored::Json& object) {
    return makeConnection<StoredActionsConnection>(kind, object);
}

stored::Json StoredActionsConnection::encode() const { return withCommon(object_, *this); }

} // namespace kestrin
