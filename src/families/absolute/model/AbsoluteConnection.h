#pragma once

#include "foundation/StoredJson.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedConnection.h"

#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one Absolute show controller feed: the multicast group
// (hostname) and port its JSON datagrams arrive on, and the interface the
// group is joined on. Main thread, as every connection. Make one with
// makeAbsoluteConnection (or decode), which links the status record back.
class AbsoluteConnection : public DescribedConnection<AbsoluteConnection, CueFeedConnection> {
public:
    static constexpr const char* storedName = "absoluteConnections";
    static constexpr const char* defaultHostname = "236.14.14.14";
    static constexpr std::int64_t defaultPort = 54548;

    AbsoluteConnection();
    ConnectionKind kind() const override { return ConnectionKind::absolute; }

    // The stored object: "id", "name", "enabled", "interface", "hostname", "port".
    // Throws StoredValueError when a key is missing or mistyped; a port
    // outside 1 to 65535 is kept as stored (the handler will not start).
    static const ConnectionFields<AbsoluteConnection>& fields();
};

std::shared_ptr<AbsoluteConnection> makeAbsoluteConnection();

} // namespace kestrin
