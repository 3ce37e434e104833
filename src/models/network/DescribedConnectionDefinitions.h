#pragma once

// The bodies of DescribedConnection. Only a family's own source includes
// this, to instantiate them once for its class.
#include "models/network/DescribedConnection.h"

#include "models/network/ConnectionFields.h"

namespace kestrin {

template <class C, class Base>
std::shared_ptr<C> DescribedConnection<C, Base>::make() {
    auto connection = std::make_shared<C>();
    C::linkOwner(connection);
    return connection;
}

template <class C, class Base>
stored::Json DescribedConnection<C, Base>::encode() const {
    return C::fields().encode(static_cast<const C&>(*this));
}

template <class C, class Base>
std::shared_ptr<C> DescribedConnection<C, Base>::decode(const stored::Json& json) {
    // Read before anything links back to it: reading is no edit.
    auto connection = std::make_shared<C>();
    C::fields().decode(*connection, json, C::storedName);
    C::linkOwner(connection);
    return connection;
}

template <class C, class Base>
std::shared_ptr<C> DescribedConnection<C, Base>::duplicate(const C& other) {
    auto copy = std::make_shared<C>();
    C::fields().copy(*copy, other);
    C::linkOwner(copy);
    return copy;
}

template <class C, class Base>
ConnectionType DescribedConnection<C, Base>::connectionType() {
    return describedConnectionType<C>([] { return C::make(); }, [](const C& source) { return C::duplicate(source); });
}

template <class C, class Base>
void DescribedConnection<C, Base>::linkOwner(const std::shared_ptr<C>& connection) {
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
}

} // namespace kestrin
