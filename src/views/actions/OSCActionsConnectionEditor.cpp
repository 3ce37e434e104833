/*
 * Builds the settings form over one OSC actions source and keeps the two in step. Controls write
 * through small closures that hold the source weakly, so they neither keep it alive nor touch it
 * once it is gone. The source's settingsChanged leads to refresh, which reads the values again and
 * shows or hides the interface, host and version rows by method. The method, port and version rows
 * come from ConnectionForm, and refresh leaves their values alone.
 */
#include "views/actions/OSCActionsConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/OSCActionsConnection.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/common/AccentCheckBox.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/NumberFormatter.h"
#include "views/forms/Stepper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {

namespace {
using Method = OSCActionsConnection::Method;
} // namespace

// The connection must not be null, as it is dereferenced while the form is built.
OSCActionsConnectionEditor::OSCActionsConnectionEditor(std::shared_ptr<OSCActionsConnection> connection,
                                                       NetworkModel* networkModel, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName("oscActionsConnectionEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The closures below copy this weak pointer; a captured shared_ptr would keep the source alive
    // as long as the controls exist.
    const std::weak_ptr<OSCActionsConnection> weak = connection;
    // Every write goes to the source while it is still there.
    const auto edit = [weak](auto&& change) {
        // The locked pointer holds the source until the change is done. Once the source is gone,
        // an edit is dropped without notice.
        if (auto source = weak.lock()) change(*source);
    };

    auto* enabledSection = new FormSection(QString(), this);
    enabled_ = ActionsFormParts::checkBox(localized("CONNECTION_COMMON_ENABLED_LABEL"), [edit](bool on) {
        edit([on](OSCActionsConnection& s) { s.setEnabled(on); });
    });
    enabled_->setObjectName("oscActionsEnabledToggle");
    enabledSection->addWidget(enabled_);
    info_ = std::make_unique<ActionsConnectionEditorInfo>(connection->info(), *enabledSection);
    layout->addWidget(enabledSection);

    // Needed only while building: the rows it makes are handed to the section and outlast it.
    ConnectionForm fields(*connection, OSCActionsConnection::fields().formFields());
    auto* transport = new FormSection(QString(), this);
    auto* methodRow = fields.choice("method", QStringLiteral("oscActionsMethodPicker"));
    method_ = methodRow->picker();
    transport->addRow(methodRow);

    // Without a network model interfaceRow_ stays null, so refresh and callers of interfaceRow()
    // must allow for that.
    if (networkModel) {
        interfaceRow_ = new NetworkInterfaceRow(
            *networkModel,
            {[weak] { auto s = weak.lock(); return s ? s->interface() : QString(); },
             [edit](const QString& name) { edit([&](OSCActionsConnection& s) { s.setInterface(name); }); }},
            [weak] { auto s = weak.lock(); return s ? s->interfaceLabel() : QString(); });
        transport->addRow(interfaceRow_);
    }

    host_ = new QLineEdit;
    host_->setObjectName("oscActionsHostField");
    host_->setPlaceholderText(localized("CONNECTION_COMMON_IP_HOST_SERVER_PLACEHOLDER"));
    // textEdited is sent for typing only, so the setText in refresh does not write the host back
    // to the source.
    connect(host_, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](OSCActionsConnection& s) { s.setHostname(text); }); });
    hostRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_IP_HOST_LABEL"), host_);
    transport->addRow(hostRow_);

    auto* portRow = fields.number("port", QStringLiteral("oscActionsPortField"));
    port_ = portRow->field();
    transport->addRow(portRow);

    // What the form presents as the OSC version is the source's streamFraming field.
    auto* versionRow = fields.choice("streamFraming", QStringLiteral("oscActionsVersionPicker"));
    version_ = versionRow->picker();
    versionRow_ = versionRow;
    transport->addRow(versionRow_);

    // A check box where the content column starts; the row's title names it.
    bundle_ = ActionsFormParts::checkBox(QString(), [edit](bool on) {
        edit([on](OSCActionsConnection& s) { s.setIgnoreBundleTimeTags(on); });
    });
    bundle_->setObjectName(QStringLiteral("oscActionsBundleToggle"));
    // The box has no text of its own, so assistive tools need the row's title as its name.
    bundle_->setAccessibleName(localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL"));
    auto* bundleBox = new QWidget;
    auto* bundleLine = new QHBoxLayout(bundleBox);
    bundleLine->setContentsMargins(0, 0, 0, 0);
    bundleLine->addWidget(bundle_);
    bundleLine->addStretch(1);
    // Starts without a caption; refresh supplies the one that fits the setting.
    bundleRow_ = new CaptionedRow(localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL"), std::nullopt, true,
                                  bundleBox);
    transport->addRow(bundleRow_);
    layout->addWidget(transport);

    // Quit and shut-down stay refused until the operator turns them on here.
    auto* system = new FormSection(QString(), this);
    // The default toggle: a check box with its own label.
    systemCommandsRow_ = new CheckBoxFieldRow(
        localized("ACTIONS_SOURCE_OSC_SYSTEM_COMMANDS_LABEL"),
        {[weak] { auto s = weak.lock(); return s && s->systemCommandsEnabled(); },
         [edit](const bool& on) { edit([on](OSCActionsConnection& s) { s.setSystemCommandsEnabled(on); }); }},
        [](bool) { return std::optional(LocalizedStringResource::plain("ACTIONS_SOURCE_OSC_SYSTEM_COMMANDS_INFO")); });
    systemCommandsRow_->setObjectName(QStringLiteral("oscActionsSystemCommandsRow"));
    systemCommandsRow_->toggle()->setObjectName(QStringLiteral("oscActionsSystemCommandsToggle"));
    system->addRow(systemCommandsRow_);
    layout->addWidget(system);

    // Qt drops this connection when either the source or the form is destroyed.
    connect(connection.get(), &ConnectionBase::settingsChanged, this, &OSCActionsConnectionEditor::refresh);
    // The signal reports later changes only, so the first values are fetched here.
    refresh();
}

// Defined here because destroying info_ needs the complete ActionsConnectionEditorInfo, which the
// header only declares.
OSCActionsConnectionEditor::~OSCActionsConnectionEditor() = default;

// Not inline in the header, where NetworkInterfaceRow is only declared: the conversion to FormRow
// needs its full definition.
FormRow* OSCActionsConnectionEditor::interfaceRow() const { return interfaceRow_; }

void OSCActionsConnectionEditor::refresh() {
    const auto source = connection_.lock();
    if (!source) return;
    ActionsFormParts::showValue(*enabled_, source->enabled());
    // Decides which rows show: tcpServer has interface and version, tcpClient host and version,
    // udp none of the three. The port and bundle rows stay in each case.
    const Method method = source->method();
    if (interfaceRow_) {
        interfaceRow_->setVisible(method == Method::tcpServer);
        interfaceRow_->refresh();
    }
    hostRow_->setVisible(method == Method::tcpClient);
    // Writing an equal text would throw the cursor to the end while the user types in the middle
    // of a host name.
    if (host_->text() != source->hostname()) host_->setText(source->hostname());
    versionRow_->setVisible(method != Method::udp);
    const bool ignored = source->ignoreBundleTimeTags();
    ActionsFormParts::showValue(*bundle_, ignored);
    // The caption speaks of bundle timing, the box of ignoring it, so the two run opposite: a
    // ticked box takes the DISABLED text.
    bundleRow_->setCaption(LocalizedStringResource::plain(ignored ? "CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"
                                                                  : "CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));
    systemCommandsRow_->refresh();
}

} // namespace kestrin
