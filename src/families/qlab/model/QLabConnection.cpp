#include "families/qlab/model/QLabConnection.h"

#include "families/qlab/model/QLabConnectionHandler.h"
#include "families/qlab/model/QLabFoundWorkspace.h"
#include "families/qlab/model/QLabWorkspace.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

namespace kestrin {

template class DescribedConnection<QLabConnection, Connection>;

namespace {
ConnectionType qLabConnectionType() {
    ConnectionType type = QLabConnection::connectionType();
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

FieldCodec<QLabWorkspaceGlobalID> workspaceIdCodec() {
    return {[](const QLabWorkspaceGlobalID& id) { return id.encode(); },
            [](const stored::Json& value, const char*) { return QLabWorkspaceGlobalID::decode(value); }};
}
} // namespace

QLabConnection::QLabConnection() : DescribedConnection(localized("CONNECTION_QLAB_TITLE")) {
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

const ConnectionFields<QLabConnection>& QLabConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = QLabConnection;
    // No interface: the workspace is reached wherever the system routes it.
    static const ConnectionFields<C> description{
        {
            requiredField<C, std::int64_t>("port", &C::port_, codecs::integer())
                .shownAs<std::int64_t>(
                    fieldforms::port("CONNECTION_COMMON_PORT_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"), &C::port,
                    &C::setPort),
            requiredField("serverDiscovery", &C::serverDiscovery_, codecs::boolean())
                .shownAs<bool>(fieldforms::checkBox("CONNECTION_QLAB_SERVER_DISCOVERY_LABEL"), &C::serverDiscovery,
                               &C::setServerDiscovery),
            requiredField("workspaceId", &C::workspaceId_, workspaceIdCodec()),
            requiredField("needsPasscode", &C::needsPasscode_, codecs::boolean()),
            requiredField("passcode", &C::passcode_, codecs::text()),
        },
        CommonMembers{.nameRequired = true, .transport = false, .hostnameAlone = true}};
    return description;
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

std::shared_ptr<QLabConnection> makeQLabConnection() { return QLabConnection::make(); }

} // namespace kestrin
