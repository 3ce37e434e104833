#include "views/connections/InterfaceInputConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionBase.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/StepperRow.h"

namespace kestrin {

InterfaceInputConnectionEditor::InterfaceInputConnectionEditor(NetworkModel& networkModel, ConnectionBase& connection,
                                                               const QString& objectName,
                                                               std::optional<std::function<bool()>> multicastReady,
                                                               Number number, QWidget* parent)
    : ConnectionEditorForm(objectName, parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    network_ = new FormSection(QString(), this);
    network_->setObjectName(QStringLiteral("networkSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection);
    network_->addRow(interface_);
    if (multicastReady) {
        multicast_ = new ConnectionMulticastRow(connection, std::move(*multicastReady));
        network_->addRow(multicast_);
    }
    addSection(network_);

    numberSection_ = new FormSection(QString(), this);
    numberSection_->setObjectName(number.sectionName);
    StepperRow::Options options;
    options.keyboardHint = KeyboardHint::numberPad;
    const IntegerFormatter formatter(number.minimum, number.maximum);
    number_ = new StepperRow(localized(number.titleKey), localized(number.promptKey), std::move(number.value),
                             number.minimum, number.maximum, formatter, options);
    number_->refreshOn(&connection, &ConnectionBase::settingsChanged);
    numberSection_->addRow(number_);
    addSection(numberSection_);
}

} // namespace kestrin
