/*
 * Assembles the shared editor of a multicast cue feed: the enabled section first, then a network
 * section holding interface, multicast and port rows. The rows are bound to the connection as they
 * are built, and the port row comes from the family's field list.
 */
#include "views/connections/CueFeedConnectionEditor.h"

#include "models/network/cuefeed/CueFeedConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"


namespace kestrin {

CueFeedConnectionEditor::CueFeedConnectionEditor(NetworkModel& networkModel, CueFeedConnection& connection,
                                                 std::vector<FormField> fields, const QString& objectName,
                                                 std::function<QString()> interfaceName, QWidget* parent)
    : ConnectionEditorForm(objectName, parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection, std::move(interfaceName));
    network_->addRow(interface_);
    // Only the handler moves the dot from red to green, after the
    // connection's pause has handed it the settings.
    const QPointer<CueFeedConnection> weak(&connection);
    // The QPointer turns null when the connection is destroyed, so the row then reads not ready
    // and does not touch a dead object.
    multicast_ = new ConnectionMulticastRow(connection, [weak] { return weak && weak->multicastReady(); });
    // The join state has a change signal of its own, which this row follows as well.
    multicast_->refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    network_->addRow(multicast_);
    ConnectionForm form(connection, std::move(fields));
    port_ = form.number("port");
    network_->addRow(port_);
    addSection(network_);
}

} // namespace kestrin
