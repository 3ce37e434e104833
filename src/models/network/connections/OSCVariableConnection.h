#pragma once

#include "foundation/Debouncer.h"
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

// A plain OSC input whose received values land in a table of address
// variables. The families differ only in what Family says: its kind, the key
// of its default name, its handler queue's label and the value type of the
// table. The bodies are instantiated once per family in the .cpp.
template <class Family>
class OSCVariableConnection : public Connection, public OSCBundleCapable {
public:
    using Method = OSCTransportMethod;
    static constexpr std::int64_t defaultPort = 8000;

    OSCVariableConnection();

    ConnectionKind kind() const override { return Family::kind; }
    QUuid id() const override { return id_; }
    ConnectionInfo& info() override { return info_; }
    const ConnectionInfo& info() const override { return info_; }
    Debouncer& interactionDebouncer() override { return debouncer_; }

    // Each setter stores a changed value and hands the edit to the document.
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    // The interface a TCP server binds to; empty: every one.
    QString interface() const override { return interface_; }
    void setInterface(const QString& interface) override;
    // The server a TCP client connects to.
    QString hostname() const override { return hostname_; }
    void setHostname(const QString& hostname) override;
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
    // Settings alike, fresh id and status record.
    std::shared_ptr<OSCVariableConnection> duplicate() const;

    // The family's entry in the connection type registry.
    static ConnectionType connectionType();

private:
    template <class T>
    void assign(T& member, const T& value);

    QUuid id_ = QUuid::createUuid();
    ConnectionInfo info_;
    bool enabled_ = true;
    QString interface_;
    QString hostname_;
    Method method_ = Method::udp;
    std::int64_t port_ = defaultPort;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::plh;
    std::vector<OSCAddressVariable> variables_;
    bool ignoreBundleTimeTags_ = false;
    Debouncer debouncer_{interactionInterval};
};

} // namespace kestrin
