#pragma once

#include "models/network/ActionsConnection.h"
#include "models/network/osc/OSCBundleCapable.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCStreamFraming.h"
#include "foundation/StoredJson.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// An OSC remote-control source: a UDP server (the default, on port 3049), a
// TCP server or a TCP client. Its interface is the one the server binds to
// and is advertised on (empty: every one); its host is the client's server
// (10.0.0.1 for a new source). A new source frames TCP with SLIP and acts on
// bundles at once. Main thread, as every connection.
class OSCActionsConnection : public ActionsConnection, public OSCBundleCapable {
public:
    using Method = OSCTransportMethod;
    static constexpr std::int64_t defaultPort = 3049;

    OSCActionsConnection();

    static constexpr const char* defaultHostname = "10.0.0.1";

    ActionsConnectionKind kind() const override { return ActionsConnectionKind::osc; }
    std::shared_ptr<ActionsConnection> duplicate() const override;

    // Each setter stores a changed value and hands the edit to the document.
    // A change to either TCP method also sets the framing to SLIP.
    Method method() const { return method_; }
    void setMethod(Method method);
    // Stored at full width; only 0 to 65535 can be served.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    // How packets are cut from a TCP stream (both TCP methods).
    OSCStreamFraming streamFraming() const { return streamFraming_; }
    void setStreamFraming(OSCStreamFraming framing);
    // Whether "/system/quit" and "/system/shutdown" from this source are
    // carried out; off for a new source.
    bool systemCommandsEnabled() const { return systemCommandsEnabled_; }
    void setSystemCommandsEnabled(bool enabled);
    bool ignoreBundleTimeTags() const override { return ignoreBundleTimeTags_; }
    void setIgnoreBundleTimeTags(bool ignore) override;

    OSCTransportSettings transportSettings() const;
    // The interface name, or the default interface's label when none is chosen.
    QString interfaceLabel() const;

    // The stored object: "id", "name", "enabled", "interface", "hostname",
    // "method" (1 client, 2 server, 3 UDP), "streamFraming" (0 length, 1
    // SLIP), "port", "ignoreBundleTimeTags", "systemCommandsEnabled".
    stored::Json encode() const;
    // Throws StoredValueError for a missing or wrong required member or an
    // unknown method or framing; "name", "ignoreBundleTimeTags" (true) and
    // "systemCommandsEnabled" (false) may be absent.
    static std::shared_ptr<OSCActionsConnection> decode(const stored::Json& json);

    // The stored members after the common ones, in their key order; editors
    // draw their standard rows from it.
    static const ConnectionFields<OSCActionsConnection>& fields();

private:

    Method method_ = Method::udp;
    std::int64_t port_ = defaultPort;
    OSCStreamFraming streamFraming_ = OSCStreamFraming::slip;
    bool ignoreBundleTimeTags_ = true;
    bool systemCommandsEnabled_ = false;
};

// A new source with the defaults, its status record linked back to it.
std::shared_ptr<OSCActionsConnection> makeOSCActionsConnection();

} // namespace kestrin
