#include "families/qlab/views/QLabConnectionEditor.h"

#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/views/QLabWorkspaceSelector.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/connections/ConnectionEditorRows.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FormStyle.h"
#include "views/forms/Stepper.h"
#include "views/settings/SettingsPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kestrin {

QLabConnectionEditor::QLabConnectionEditor(QLabConnection& connection, PortableSettings* document,
                                           std::shared_ptr<QLabService> service, QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("qLabConnectionEditor"), parent), connection_(&connection),
      document_(document) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    // ---- Server ----
    auto* server = new FormSection(QString(), this);
    server->setObjectName(QStringLiteral("serverSection"));
    ConnectionForm form(connection, QLabConnection::fields().formFields());
    discovery_ = form.checkBox("serverDiscovery", QStringLiteral("serverDiscoveryToggle"));
    discovery_->setObjectName(QStringLiteral("serverDiscoveryRow"));
    server->addRow(discovery_);
    host_ = new ConnectionHostRow(connection, localized("CONNECTION_COMMON_IP_HOST_SERVER_PLACEHOLDER"));
    server->addRow(host_);
    port_ = form.number("port", QStringLiteral("portField"));
    server->addRow(port_);
    addSection(server);

    // ---- Workspace ----
    auto* workspace = new FormSection(QString(), this);
    workspace->setObjectName(QStringLiteral("workspaceSection"));
    selector_ = new QLabConnectionWorkspaceSelector(connection, std::move(service));
    workspace->addRow(selector_);
    warning_ = FormStyle::captionLabel(workspace);
    warning_->setObjectName(QStringLiteral("qLabSharedWorkspaceWarning"));
    warning_->setText(localized("CONNECTION_QLAB_MULTIPLE_SAME_WORKSPACE_WARNING"));
    FormStyle::styleCaption(warning_, false);
    workspace->addWidget(warning_);

    auto* passcodeBox = new QWidget;
    auto* passcodeLayout = new QHBoxLayout(passcodeBox);
    passcodeLayout->setContentsMargins(0, 0, 0, 0);
    passcode_ = new QLineEdit(passcodeBox);
    passcode_->setObjectName(QStringLiteral("qLabPasscodeField"));
    // Typed characters are never shown, nor offered to input methods.
    passcode_->setEchoMode(QLineEdit::Password);
    passcode_->setPlaceholderText(localized("CONNECTION_QLAB_PASSCODE_PLACEHOLDER"));
    passcode_->setAccessibleName(localized("CONNECTION_QLAB_PASSCODE_LABEL"));
    passcodeLayout->addWidget(passcode_, 1);
    needsPasscode_ = new SwitchButton(passcodeBox);
    needsPasscode_->setObjectName(QStringLiteral("qLabPasscodeSwitch"));
    needsPasscode_->setCheckable(true);
    needsPasscode_->setAccessibleName(localized("CONNECTION_QLAB_PASSCODE_ENABLE_LABEL"));
    passcodeLayout->addWidget(needsPasscode_);
    auto* passcodeRow = new AdaptiveLabeledContent(localized("CONNECTION_QLAB_PASSCODE_LABEL"), passcodeBox);
    passcodeRow->setObjectName(QStringLiteral("qLabPasscodeRow"));
    workspace->addRow(passcodeRow);
    addSection(workspace);

    connect(passcode_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (connection_) connection_->setPasscode(text);
    });
    connect(needsPasscode_, &QAbstractButton::clicked, this, [this](bool on) {
        if (connection_) connection_->setNeedsPasscode(on);
        refresh();
    });
    connect(&connection, &ConnectionBase::settingsChanged, this, &QLabConnectionEditor::refresh);
    if (document_) connect(document_, &PortableSettings::connectionsChanged, this, &QLabConnectionEditor::followOthers);
    followOthers();
}

bool QLabConnectionEditor::isWorkspaceShared(const PortableSettings& document, const QLabConnection& connection) {
    for (const auto& entry : document.connections()) {
        const auto* other = dynamic_cast<const QLabConnection*>(entry.connection.get());
        if (!other || other->id() == connection.id() || !other->enabled()) continue;
        if (other->workspaceId() == connection.workspaceId()) return true;
    }
    return false;
}

void QLabConnectionEditor::followOthers() {
    for (const auto& link : others_) disconnect(link);
    others_.clear();
    if (document_) {
        for (const auto& entry : document_->connections()) {
            auto* other = dynamic_cast<QLabConnection*>(entry.connection.get());
            if (other && other != connection_)
                others_.push_back(connect(other, &ConnectionBase::settingsChanged, this, &QLabConnectionEditor::refresh));
        }
    }
    refresh();
}

void QLabConnectionEditor::refresh() {
    if (!connection_) return;
    // Kept visible with their texts while the server is found on the network.
    const bool typed = !connection_->serverDiscovery();
    host_->setEnabled(typed);
    port_->setEnabled(typed);
    if (passcode_->text() != connection_->passcode()) {
        const QSignalBlocker blocker(passcode_);
        passcode_->setText(connection_->passcode());
    }
    passcode_->setEnabled(connection_->needsPasscode());
    if (needsPasscode_->isChecked() != connection_->needsPasscode()) {
        const QSignalBlocker blocker(needsPasscode_);
        needsPasscode_->setChecked(connection_->needsPasscode());
    }
    warning_->setVisible(document_ && isWorkspaceShared(*document_, *connection_));
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::qLab, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* qLab = dynamic_cast<QLabConnection*>(&connection);
        if (!qLab) return nullptr;
        auto* network = context.portableSettings.networkModel();
        return new QLabConnectionEditor(*qLab, &context.portableSettings,
                                        network ? network->service<QLabService>() : nullptr, parent);
    });
} // namespace

} // namespace kestrin
