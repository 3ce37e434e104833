#include "families/otp/views/OTPConnectionEditor.h"

#include "families/otp/model/OTPConnection.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/NetworkInterfaceRow.h"

#include <QLineEdit>

namespace kestrin {

OTPConnectionEditor::OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel, SettingsContext& context,
                                         QWidget* parent)
    : OTPConnectionEditor(connection, networkModel,
           autoPointWidgetMaker(context, std::static_pointer_cast<Connection>(connection.shared_from_this())),
           parent) {}

OTPConnectionEditor::OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel, QWidget* parent)
    : OTPConnectionEditor(connection, networkModel, AutoPointPreviewSection::MakeWidget(), parent) {}

OTPConnectionEditor::OTPConnectionEditor(OTPConnection& connection, NetworkModel& networkModel,
                                         AutoPointPreviewSection::MakeWidget makeWidget, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("otpConnectionEditor"), parent) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);
    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("interfaceSection"));
    interface_ = makeConnectionInterfaceRow(networkModel, connection);
    network->addRow(interface_);
    addSection(network);
    auto* systems = new FormSection(QString(), this);
    systems->setObjectName(QStringLiteral("systemNumbersSection"));
    // The text stays as typed; the numbers it names follow it.
    systems_ = new TextFieldRow(
        localized("CONNECTION_OTP_SYSTEM_NUMBERS_LABEL"),
        bindConnection<QString>(connection, [](OTPConnection& c) { return c.systemNumbersString(); },
                                [](OTPConnection& c, const QString& text) { c.setSystemNumbersString(text); }),
        localized("CONNECTION_OTP_SYSTEM_NUMBERS_PLACEHOLDER"));
    systems_->setObjectName(QStringLiteral("systemNumbersRow"));
    // The field refuses nothing, so the help is all the guidance it gives.
    systems_->field()->lineEdit()->setToolTip(localized("CONNECTION_OTP_SYSTEM_NUMBERS_HELP"));
    systems_->refreshOn(&connection, &OTPConnection::systemNumbersStringChanged);
    systems->addRow(systems_);
    addSection(systems);
    preview_ = makeAutoPointPreview(networkModel, connection, std::move(makeWidget), this);
    addSection(preview_);
}

namespace {
const ConnectionEditors::Registration registration(ConnectionKind::otp,
                                                   connectionEditorMaker<OTPConnection, OTPConnectionEditor>());
} // namespace

} // namespace kestrin
