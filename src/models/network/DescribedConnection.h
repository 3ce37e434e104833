#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// A family's settings class C, described once by its static fields()
// (ConnectionFields<C>): making, the stored form, a duplicate and the type
// entry all come from that description. C derives from
// DescribedConnection<C, Base>, Base being the class it extends (Connection,
// CueFeedConnection, ...), and names in storedName what its stored objects
// are called when one is refused. The bodies are in
// DescribedConnectionDefinitions.h, which only the family's source includes,
// to instantiate them once:
//   template class DescribedConnection<XConnection, Connection>;
template <class C, class Base = Connection>
class DescribedConnection : public Base {
public:
    // A new connection with the family's defaults, its status record linked
    // back.
    static std::shared_ptr<C> make();
    // The stored object, keys in their fixed order.
    stored::Json encode() const;
    // Throws StoredValueError when a key is missing or unreadable.
    static std::shared_ptr<C> decode(const stored::Json& json);
    // A disabled copy with a fresh id, the same name and settings.
    static std::shared_ptr<C> duplicate(const C& other);
    // The family's entry for the type registry (fromFoundDevice and the
    // other optional parts left for the family to add).
    static ConnectionType connectionType();

protected:
    using Base::Base;

    // Links what the new owner's connection keeps back to it: its status
    // record. A family that keeps more hides this with its own.
    static void linkOwner(const std::shared_ptr<C>& connection);
};

} // namespace kestrin
