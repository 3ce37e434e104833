#pragma once

#include "families/qlab/model/QLabActiveCue.h"
#include "families/qlab/model/QLabEndpoint.h"
#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

class QLabFoundWorkspace;
class QLabWorkspace;
template <class C>
class ConnectionFields;

// One QLab connection: the workspace it follows, whether its server is found
// by Bonjour or at a typed host and port, and whether (and with which
// passcode) it logs in. The passcode is a setting like the others: it is
// stored with the show, sent only in the workspace's connect request and
// never written to a log line or an event. Main thread.
class QLabConnection : public DescribedConnection<QLabConnection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "connection";
    static constexpr const char* defaultHostname = "10.0.1.1";
    static constexpr std::int64_t defaultPort = 53000;
    // QLab's own default workspace passcode; only sent once needsPasscode is set.
    static constexpr const char* defaultPasscode = "7351";

    QLabConnection();
    ConnectionKind kind() const override { return ConnectionKind::qLab; }

    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port) { assign(port_, port); }
    bool serverDiscovery() const { return serverDiscovery_; }
    void setServerDiscovery(bool discovery) { assign(serverDiscovery_, discovery); }
    const QLabWorkspaceGlobalID& workspaceId() const { return workspaceId_; }
    void setWorkspaceId(const QLabWorkspaceGlobalID& id) { assign(workspaceId_, id); }
    bool needsPasscode() const { return needsPasscode_; }
    void setNeedsPasscode(bool needs) { assign(needsPasscode_, needs); }
    const QString& passcode() const { return passcode_; }
    void setPasscode(const QString& passcode) { assign(passcode_, passcode); }

    // None while the server is found by Bonjour; else the typed host and port
    // (none for a port outside 0-65535).
    std::optional<QLabEndpoint> endpoint() const;
    // Follows a discovered workspace: its name, its id, discovery on.
    void apply(const QLabWorkspace& workspace);

    // "id", "name", "enabled", "hostname", then these, all required:
    // "port", "serverDiscovery", "workspaceId", "needsPasscode", "passcode".
    static const ConnectionFields<QLabConnection>& fields();
    // Enabled, named after the workspace, following it by discovery.
    static std::shared_ptr<QLabConnection> following(const QLabFoundWorkspace& workspace);

private:
    std::int64_t port_ = defaultPort;
    bool serverDiscovery_ = true;
    QLabWorkspaceGlobalID workspaceId_ = QLabWorkspaceGlobalID::unassigned();
    bool needsPasscode_ = false;
    QString passcode_ = QString::fromLatin1(defaultPasscode);
};

std::shared_ptr<QLabConnection> makeQLabConnection();

} // namespace kestrin
