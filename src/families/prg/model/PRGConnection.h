#pragma once

#include "foundation/StoredJson.h"
#include "models/network/DescribedConnection.h"
#include "models/network/cuefeed/CueFeedConnection.h"

#include <cstdint>
#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// The settings of one PRG console feed: the multicast group (hostname) its
// datagrams arrive on, the interface the group is joined on, and the
// console number, which alone decides the port. Main thread, as every
// connection. Make one with makePRGConnection (or decode), which links the
// status record back.
class PRGConnection : public DescribedConnection<PRGConnection, CueFeedConnection> {
public:
    static constexpr const char* storedName = "prgConnections";
    static constexpr const char* defaultHostname = "224.168.100.2";
    static constexpr std::int64_t defaultConsoleNumber = 1;
    // What the editor offers; a stored number outside is kept as it is.
    static constexpr std::int64_t minimumConsoleNumber = 1;
    static constexpr std::int64_t maximumConsoleNumber = 6;

    // min(n x 10000, 64535) + 1000 without overflow: 1 gives 11000, 7 and
    // above 65535. A negative number gives a negative port, which no socket
    // takes (the handler reports it and binds nothing).
    static std::int64_t portFor(std::int64_t consoleNumber);

    PRGConnection();
    ConnectionKind kind() const override { return ConnectionKind::prg; }

    std::int64_t consoleNumber() const { return consoleNumber_; }
    // Stores the number, derives the port and hands the edit to the document.
    void setConsoleNumber(std::int64_t consoleNumber);
    // The port follows the console number only.
    bool setPort(std::int64_t port) = delete;

    // Stored: "id", "name", "enabled", "interface", "hostname",
    // "consoleNumber"; the port is not stored.
    static const ConnectionFields<PRGConnection>& fields();

private:
    std::int64_t consoleNumber_ = defaultConsoleNumber;
};

std::shared_ptr<PRGConnection> makePRGConnection();

} // namespace kestrin
