#pragma once

#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCBundleCapable.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCStreamFraming.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// A plain OSC input whose received values land in a table of twenty address
// variables. The families differ only in what Family says: its kind, its
// title key, its default port and addresses, its handler queue's label and
// the value type of the table. The bodies are in
// OSCVariableConnectionDefinitions.h, instantiated once in each family's own
// source with its described base. Its interface is the one a TCP server
// binds to (empty: every one); its host is the server a TCP client connects
// to. A new connection is switched off, so nothing listens until the
// operator enables it. Main thread, as every connection.
template <class Family>
class OSCVariableConnection : public DescribedConnection<OSCVariableConnection<Family>, Connection>,
                              public OSCBundleCapable {
public:
    // What a stored object is called when one is refused.
    static constexpr const char* storedName = "connection";
    using Method = OSCTransportMethod;
    static constexpr std::size_t variableCount = 20;
    static constexpr const char* defaultHostname = "10.0.0.1";

    OSCVariableConnection();

    ConnectionKind kind() const override { return Family::kind; }

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    // A change to a TCP method also frames the stream with SLIP; the framing
    // may be changed back afterwards.
    void setMethod(Method method);
    // Stored at full width; only 0 to 65535 can be served, so the handler
    // refuses any other when it starts.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    OSCStreamFraming streamFraming() const { return streamFraming_; }
    void setStreamFraming(OSCStreamFraming framing);
    const std::vector<OSCAddressVariable>& variables() const { return variables_; }
    void setVariables(std::vector<OSCAddressVariable> variables);
    bool ignoreBundleTimeTags() const override { return ignoreBundleTimeTags_; }
    void setIgnoreBundleTimeTags(bool ignore) override;

    // The twenty variables of a new connection, ids 0 to 19.
    static std::vector<OSCAddressVariable> defaultVariables();

    // The interface, or the default interface's name when none is chosen.
    QString interfaceLabel() const;

    OSCTransportSettings transportSettings() const;

    // The stored form: the common keys, "method" (1 TCP client, 2 TCP
    // server, 3 UDP), "streamFraming" (0 length headers, 1 SLIP), "port",
    // "variables" (the addresses in id order) and "ignoreBundleTimeTags"
    // (absent: true). Reading rebuilds exactly twenty variables: missing ones
    // take the family's filler address, those past the twentieth are
    // dropped. An object with only the common keys reads with the defaults,
    // switched off. Throws StoredValueError for a missing or mistyped key or
    // a method or framing outside its cases.
    static const ConnectionFields<OSCVariableConnection>& fields();

private:
    Method method_ = Method::udp;
    std::int64_t port_ = Family::defaultPort;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::slip;
    std::vector<OSCAddressVariable> variables_;
    bool ignoreBundleTimeTags_ = true;
};

} // namespace kestrin
