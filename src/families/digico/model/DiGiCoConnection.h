#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// One DiGiCo mixing console, asked over OSC on UDP: queries go to its host
// and send port, replies come back on our receive port. Main thread, as
// every connection.
class DiGiCoConnection : public DescribedConnection<DiGiCoConnection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "digicoConnections";
    static constexpr const char* defaultHostname = "192.168.2.100";
    static constexpr std::int64_t defaultSendPort = 9000;
    static constexpr std::int64_t defaultReceivePort = 8000;

    DiGiCoConnection();
    ConnectionKind kind() const override { return ConnectionKind::digico; }

    std::int64_t sendPort() const { return sendPort_; }
    void setSendPort(std::int64_t port);
    std::int64_t receivePort() const { return receivePort_; }
    void setReceivePort(std::int64_t port);

    // The interface name, or the default label when none is chosen.
    QString interfaceLabel() const;

    // "id", "name", "enabled", "interface", "hostname", "sendPort",
    // "receivePort", all required; a port outside 0 to 65535 is refused.
    static const ConnectionFields<DiGiCoConnection>& fields();

private:
    std::int64_t sendPort_ = defaultSendPort;
    std::int64_t receivePort_ = defaultReceivePort;
};

std::shared_ptr<DiGiCoConnection> makeDiGiCoConnection();

} // namespace kestrin
