#pragma once

#include "foundation/StoredJson.h"
#include "models/network/cuefeed/CueFeedConnection.h"

#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one Absolute show controller feed: the multicast group
// (hostname) and port its JSON datagrams arrive on, and the interface the
// group is joined on. Main thread, as every connection. Make one with
// makeAbsoluteConnection (or decode), which links the status record back.
class AbsoluteConnection : public CueFeedConnection {
public:
    static constexpr const char* defaultHostname = "236.14.14.14";
    static constexpr std::int64_t defaultPort = 54548;

    AbsoluteConnection();
    ConnectionKind kind() const override { return ConnectionKind::absolute; }

    // The stored object: "id", "name", "enabled", "interface", "hostname", "port".
    stored::Json encode() const;
    // Throws StoredValueError when a key is missing or mistyped; a port
    // outside 1 to 65535 is kept as stored (the handler will not start).
    static std::shared_ptr<AbsoluteConnection> decode(const stored::Json& json);
    // A disabled copy with a fresh id, the same name and settings.
    static std::shared_ptr<AbsoluteConnection> duplicate(const AbsoluteConnection& other);

    // The stored members after the common ones, in their key order.
    static const ConnectionFields<AbsoluteConnection>& fields();
};

std::shared_ptr<AbsoluteConnection> makeAbsoluteConnection();

} // namespace kestrin
