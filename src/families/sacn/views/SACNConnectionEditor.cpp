#include "families/sacn/views/SACNConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/sacn/model/SACNConnection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/settings/SettingsPages.h"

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
const ConnectionEditors::Registration registration(
    ConnectionKind::sACN, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* sacn = dynamic_cast<SACNConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!sacn || !network) return nullptr;
        return new SACNConnectionEditor(*sacn, *network, parent);
    });
} // namespace

} // namespace kestrin
