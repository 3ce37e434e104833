#include "families/sacn/views/SACNConnectionEditor.h"

#include "families/sacn/model/SACNConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"

namespace kestrin {

SACNConnectionEditor::SACNConnectionEditor(SACNConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("sacnConnectionEditor"), parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);
    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection);
    network->addRow(interface_);
    ConnectionForm form(connection, SACNConnection::fields().formFields());
    universe_ = form.number("universe");
    network->addRow(universe_);
    addSection(network);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::sACN,
                                                   connectionEditorMaker<SACNConnection, SACNConnectionEditor>());
} // namespace

} // namespace kestrin
