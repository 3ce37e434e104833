/*
 * Lays out the settings form of one connection kind and registers a factory for it. The rows read
 * and write the connection through small closures and are told by its signals when to read again,
 * so the editor itself keeps no copy of a setting. The registration is a namespace-scope object,
 * so the factory is in place once this file's static objects are set up.
 */
#include "views/connections/absolute/AbsoluteConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "models/network/connections/absolute/AbsoluteConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/settings/SettingsPages.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

// The rows are built top to bottom in the order they are shown, and the label widths are matched
// last, when both sections have their rows.
AbsoluteConnectionEditor::AbsoluteConnectionEditor(NetworkModel& networkModel, AbsoluteConnection& connection,
                                                   QWidget* parent)
    : QWidget(parent), connection_(&connection) {
    setObjectName(QStringLiteral("absoluteConnectionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    // The closure copies the QPointer, not the reference. Once the connection is destroyed the
    // pointer reads null and the label is empty instead of reading a dead object.
    interface_ = makeConnectionInterfaceRow(networkModel, connection, [connection = connection_] {
        return connection ? connection->interfaceLabel() : QString();
    });
    network_->addRow(interface_);
    // Only the handler moves the dot from red to green, after the
    // connection's pause has handed it the settings.
    multicast_ = new ConnectionMulticastRow(connection, [connection = connection_] {
        return connection && connection->multicastReady();
    });
    multicast_->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    network_->addRow(multicast_);
    port_ = new ConnectionPortRow(
        ConnectionPortRow::Variant::port,
        bindConnection<std::int64_t>(connection, [](AbsoluteConnection& c) { return c.port(); },
                                     [](AbsoluteConnection& c, std::int64_t port) { c.setPort(port); }),
        connection);
    network_->addRow(port_);
    layout->addWidget(network_);
    // The stretch takes the spare height, so the sections stay at the top in a tall window.
    layout->addStretch(1);

    // The two sections read as one form: their labels line up.
    const int labelWidth = std::max(enabled_->labelWidth(), network_->labelWidth());
    // Both sections get the larger of the two widths: with 90 and 120, both use 120. A row added
    // after this point would not be counted.
    enabled_->setMinimumLabelWidth(labelWidth);
    network_->setMinimumLabelWidth(labelWidth);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::absolute, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        // The factory is handed the base type. The cast gives null for another kind of connection,
        // and then, or without a network model, the caller gets nullptr instead of an editor and
        // has to expect that.
        auto* absolute = dynamic_cast<AbsoluteConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!absolute || !network) return nullptr;
        return new AbsoluteConnectionEditor(*network, *absolute, parent);
    });
} // namespace

} // namespace kestrin
