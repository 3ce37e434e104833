#pragma once

#include "models/network/Connection.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/osc/OSCAddressVariable.h"
#include "models/network/osc/OSCBundleCapable.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCStreamFraming.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// A plain OSC input whose received values land in a table of address
// variables. The families differ only in what Family says: its kind, the key
// of its default name, its handler queue's label and the value type of the
// table. The bodies are instantiated once per family in the .cpp. Its
// interface is the one a TCP server binds to (empty: every one); its host is
// the server a TCP client connects to. Main thread, as every connection.
template <class Family>
class OSCVariableConnection : public Connection, public OSCBundleCapable {
public:
    using Method = OSCTransportMethod;
    static constexpr std::int64_t defaultPort = 8000;

    OSCVariableConnection();

    ConnectionKind kind() const override { return Family::kind; }

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    void setMethod(Method method);
    // Stored at full width; only 0 to 65535 can be served.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    OSCStreamFraming streamFraming() const { return streamFraming_; }
    void setStreamFraming(OSCStreamFraming framing);
    const std::vector<OSCAddressVariable>& variables() const { return variables_; }
    void setVariables(std::vector<OSCAddressVariable> variables);
    bool ignoreBundleTimeTags() const override { return ignoreBundleTimeTags_; }
    void setIgnoreBundleTimeTags(bool ignore) override;

    OSCTransportSettings transportSettings() const;
    // A disabled copy: settings alike, fresh id and status record.
    std::shared_ptr<OSCVariableConnection> duplicate() const;

    // The stored form: the common keys, "method" (1 TCP client, 2 TCP
    // server, 3 UDP), "streamFraming", "port", "variables" (the addresses in
    // order) and "ignoreBundleTimeTags" (absent: true). The type entry does
    // not read it yet: until the family's table of twenty variables is
    // built, the document keeps a stored connection of these kinds as read.
    stored::Json encode() const;
    static std::shared_ptr<OSCVariableConnection> decode(const stored::Json& json);

    // The family's entry in the connection type registry.
    static ConnectionType connectionType();

private:
    static const ConnectionFields<OSCVariableConnection>& fields();

    Method method_ = Method::udp;
    std::int64_t port_ = defaultPort;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::plh;
    std::vector<OSCAddressVariable> variables_;
    bool ignoreBundleTimeTags_ = false;
};

} // namespace kestrin
