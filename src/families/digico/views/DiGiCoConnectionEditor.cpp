#include "families/digico/views/DiGiCoConnectionEditor.h"

#include "families/digico/model/DiGiCoConnection.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"

namespace kestrin {

DiGiCoConnectionEditor::DiGiCoConnectionEditor(DiGiCoConnection& connection, NetworkModel& networkModel,
                                               QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("digicoConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    const QPointer<DiGiCoConnection> weak(&connection);
    interface_ = makeConnectionInterfaceRow(networkModel, connection,
                                            [weak] { return weak ? weak->interfaceLabel() : QString(); });
    network->addRow(interface_);
    host_ = new ConnectionHostRow(connection, localized("CONNECTION_COMMON_IP_HOST_CONSOLE_PLACEHOLDER"));
    network->addRow(host_);
    ConnectionForm form(connection, DiGiCoConnection::fields().formFields());
    sendPort_ = form.number("sendPort", QStringLiteral("portField"));
    sendPort_->setObjectName(QStringLiteral("sendPortRow"));
    network->addRow(sendPort_);
    receivePort_ = form.number("receivePort", QStringLiteral("portField"));
    receivePort_->setObjectName(QStringLiteral("receivePortRow"));
    network->addRow(receivePort_);
    addSection(network);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::digico, connectionEditorMaker<DiGiCoConnection, DiGiCoConnectionEditor>());
} // namespace

} // namespace kestrin
