/*
 * Assembles an input's editor from an enabled section, a network section with an optional
 * multicast row, and a section for one stepped number. The caller's arguments decide whether the
 * multicast row exists and which field becomes the number.
 */
#include "views/connections/InterfaceInputConnectionEditor.h"

#include "models/network/ConnectionBase.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/StepperRow.h"

namespace kestrin {

InterfaceInputConnectionEditor::InterfaceInputConnectionEditor(NetworkModel& networkModel, ConnectionBase& connection,
                                                               const QString& objectName,
                                                               std::optional<std::function<bool()>> multicastReady,
                                                               std::vector<FormField> fields,
                                                               std::string_view numberKey, const QString& sectionName,
                                                               QWidget* parent)
    : ConnectionEditorForm(objectName, parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection);
    network_->addRow(interface_);
    // Without a value the row is not built and multicast_ keeps its null initialiser, so users of
    // multicastRow must check it.
    if (multicastReady) {
        multicast_ = new ConnectionMulticastRow(connection, std::move(*multicastReady));
        network_->addRow(multicast_);
    }
    addSection(network_);

    numberSection_ = new FormSection(QString(), this);
    numberSection_->setObjectName(sectionName);
    // The form takes over the field list and lives only for this constructor; numberKey has to
    // match one of those fields, since it alone picks the row.
    ConnectionForm form(connection, std::move(fields));
    number_ = form.stepper(numberKey);
    numberSection_->addRow(number_);
    addSection(numberSection_);
}

} // namespace kestrin
