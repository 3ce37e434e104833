#include "families/qlab/model/QLabConnection.h"

#include "families/qlab/model/QLabConnectionHandler.h"
#include "families/qlab/model/QLabFoundWorkspace.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"

namespace kestrin {

namespace {
ConnectionType qLabConnectionType() {
    ConnectionType type;
    type.make = [] { return makeQLabConnection(); };
    type.duplicate = [](const Connection& other) -> std::shared_ptr<Connection> {
        const auto* typed = dynamic_cast<const QLabConnection*>(&other);
        return typed ? QLabConnection::duplicate(*typed) : nullptr;
    };
    type.decode = [](const stored::Json& json) -> std::shared_ptr<Connection> { return QLabConnection::decode(json); };
    type.encode = [](const Connection& connection) {
        const auto* typed = dynamic_cast<const QLabConnection*>(&connection);
        return typed ? typed->encode() : encodeCommonSettings(connection);
    };
    type.members = [] {
        std::vector<StoredMember> members;
        for (const char* key : {"port", "serverDiscovery", "workspaceId", "needsPasscode", "passcode"}) {
            members.push_back({key,
                               [key](const Connection& connection) {
                                   const auto* typed = dynamic_cast<const QLabConnection*>(&connection);
                                   return typed ? typed->encode().at(key) : stored::Json();
                               },
                               [key](Connection& connection, const stored::Json& value) {
                                   auto* typed = dynamic_cast<QLabConnection*>(&connection);
                                   if (!typed) throw StoredValueError(std::string(key) + ": is not a member of this connection");
                                   typed->read(key, value);
                               }});
        }
        return members;
    };
    type.storesInterface = false;
    type.redactForSupport = [](stored::Json& stored) {
        if (stored.contains("passcode")) stored["passcode"] = "";
    };
    type.fromFoundDevice = [](const FoundDevice& device) -> std::shared_ptr<Connection> {
        const auto* workspace = dynamic_cast<const QLabFoundWorkspace*>(&device);
        return workspace ? QLabConnection::following(*workspace) : nullptr;
    };
    return type;
}
const ConnectionTypeRegistration type(ConnectionKind::qLab, qLabConnectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::qLab, QLabConnectionHandler::descriptor());
constexpr CommonMembers storedCommon{true, false};
} // namespace

QLabConnection::QLabConnection() : Connection(localized("CONNECTION_QLAB_TITLE")) {
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

std::optional<QLabEndpoint> QLabConnection::endpoint() const {
    if (serverDiscovery_) return std::nullopt;
    return QLabEndpoint::make(hostname(), port_);
}

void QLabConnection::apply(const QLabWorkspace& workspace) {
    info().setName(workspace.name());
    setWorkspaceId(workspace.id());
    setServerDiscovery(true);
}

stored::Json QLabConnection::encode() const {
    stored::Json object = encodeCommonSettings(*this, storedCommon);
    object["hostname"] = hostname().toStdString();
    object["port"] = port_;
    object["serverDiscovery"] = serverDiscovery_;
    object["workspaceId"] = workspaceId_.encode();
    object["needsPasscode"] = needsPasscode_;
    object["passcode"] = passcode_.toStdString();
    return object;
}

std::shared_ptr<QLabConnection> QLabConnection::decode(const stored::Json& json) {
    auto connection = std::make_shared<QLabConnection>();
    connection->decodeCommonSettings(json, storedCommon);
    connection->readStoredHostname(
        QString::fromStdString(stored::toString(stored::require(json, "hostname"), "hostname")));
    for (const char* key : {"port", "serverDiscovery", "workspaceId", "needsPasscode", "passcode"})
        connection->read(key, stored::require(json, key));
    connection->info().setConnection(std::weak_ptr<ConnectionBase>(connection));
    return connection;
}

void QLabConnection::read(std::string_view key, const stored::Json& value) {
    if (key == "port") {
        port_ = stored::toInteger(value, "port", INT64_MIN, INT64_MAX);
    } else if (key == "serverDiscovery") {
        serverDiscovery_ = stored::toBool(value, "serverDiscovery");
    } else if (key == "workspaceId") {
        workspaceId_ = QLabWorkspaceGlobalID::decode(value);
    } else if (key == "needsPasscode") {
        needsPasscode_ = stored::toBool(value, "needsPasscode");
    } else if (key == "passcode") {
        passcode_ = QString::fromStdString(stored::toString(value, "passcode"));
    } else {
        throw StoredValueError(std::string(key) + ": is not a member of a QLab connection");
    }
}

std::shared_ptr<QLabConnection> QLabConnection::duplicate(const QLabConnection& other) {
    auto copy = makeQLabConnection();
    copy->info().setName(other.info().name());
    copy->setInterface(other.interface());
    copy->setHostname(other.hostname());
    copy->port_ = other.port_;
    copy->serverDiscovery_ = other.serverDiscovery_;
    copy->workspaceId_ = other.workspaceId_;
    copy->needsPasscode_ = other.needsPasscode_;
    copy->passcode_ = other.passcode_;
    return copy;
}

QLabFoundWorkspace::QLabFoundWorkspace(const QLabWorkspace& workspace) : name_(workspace.name()), id_(workspace.id()) {}

std::shared_ptr<QLabConnection> QLabConnection::following(const QLabFoundWorkspace& workspace) {
    auto connection = makeQLabConnection();
    connection->info().setName(workspace.name());
    connection->workspaceId_ = workspace.id();
    connection->setEnabled(true);
    connection->info().setStatus(ConnectionStatus::initialized());
    return connection;
}

std::shared_ptr<QLabConnection> makeQLabConnection() { return makeConnection<QLabConnection>(); }

} // namespace kestrin
