#include "views/actions/OSCActionsConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/actions/OSCActionsConnection.h"
#include "views/actions/ActionsFormParts.h"
#include "views/actions/ActionsListItems.h"
#include "views/forms/FormRow.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/NumberFormatter.h"
#include "views/forms/Stepper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kestrin {

namespace {
using Method = OSCActionsConnection::Method;
const IntegerFormatter portFormatter(1, 65535);
} // namespace

OSCActionsConnectionEditor::OSCActionsConnectionEditor(std::shared_ptr<OSCActionsConnection> connection,
                                                       NetworkModel* networkModel, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName("oscActionsConnectionEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::weak_ptr<OSCActionsConnection> weak = connection;
    // Every write goes to the source while it is still there.
    const auto edit = [weak](auto&& change) {
        if (auto source = weak.lock()) change(*source);
    };

    auto* enabledSection = new FormSection(QString(), this);
    enabled_ = ActionsFormParts::toggle([edit](bool on) { edit([on](OSCActionsConnection& s) { s.setEnabled(on); }); });
    enabled_->setObjectName("oscActionsEnabledToggle");
    enabledSection->addRow(new AdaptiveLabeledContent(localized("CONNECTION_COMMON_ENABLED_LABEL"), enabled_));
    info_ = std::make_unique<ActionsConnectionEditorInfo>(connection->info(), *enabledSection);
    layout->addWidget(enabledSection);

    auto* transport = new FormSection(QString(), this);
    method_ = ActionsFormParts::picker(
        {{localized("CONNECTION_COMMON_TCP_CLIENT"), int(Method::tcpClient)},
         {localized("CONNECTION_COMMON_TCP_SERVER"), int(Method::tcpServer)},
         {localized("CONNECTION_COMMON_UDP_SERVER"), int(Method::udp)}},
        [edit](const QVariant& value) {
            edit([&](OSCActionsConnection& s) { s.setMethod(static_cast<Method>(value.toInt())); });
        });
    method_->setObjectName("oscActionsMethodPicker");
    transport->addRow(new AdaptiveLabeledContent(localized("ACTIONS_SOURCE_OSC_METHOD_LABEL"), method_));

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
    connect(host_, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](OSCActionsConnection& s) { s.setHostname(text); }); });
    hostRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_IP_HOST_LABEL"), host_);
    transport->addRow(hostRow_);

    port_ = new MultiValueTextField(
        localized("CONNECTION_COMMON_PORT_LABEL"),
        MultiBinding<std::int64_t>::single(
            {[weak] { auto s = weak.lock(); return s ? s->port() : std::int64_t(0); },
             [edit](const std::int64_t& port) { edit([&](OSCActionsConnection& s) { s.setPort(port); }); }}),
        portFormatter, localized("CONNECTION_COMMON_PORT_RX_PLACEHOLDER"));
    port_->setObjectName("oscActionsPortField");
    transport->addRow(new AdaptiveLabeledContent(localized("CONNECTION_COMMON_PORT_LABEL"), port_));

    version_ = ActionsFormParts::picker(
        {{QStringLiteral("1.0 (PLH)"), int(OSCStreamFraming::plh)}, {QStringLiteral("1.1 (SLIP)"), int(OSCStreamFraming::slip)}},
        [edit](const QVariant& value) {
            edit([&](OSCActionsConnection& s) { s.setStreamFraming(static_cast<OSCStreamFraming>(value.toInt())); });
        });
    version_->setObjectName("oscActionsVersionPicker");
    versionRow_ = new AdaptiveLabeledContent(localized("CONNECTION_COMMON_OSC_VERSION_LABEL"), version_);
    transport->addRow(versionRow_);

    bundle_ = ActionsFormParts::toggle(
        [edit](bool on) { edit([on](OSCActionsConnection& s) { s.setIgnoreBundleTimeTags(on); }); });
    bundle_->setObjectName("oscActionsBundleToggle");
    bundleRow_ = new CaptionedRow(localized("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL"), std::nullopt, true, bundle_);
    transport->addRow(bundleRow_);
    layout->addWidget(transport);

    connect(connection.get(), &ConnectionBase::settingsChanged, this, &OSCActionsConnectionEditor::refresh);
    refresh();
}

OSCActionsConnectionEditor::~OSCActionsConnectionEditor() = default;

FormRow* OSCActionsConnectionEditor::interfaceRow() const { return interfaceRow_; }

void OSCActionsConnectionEditor::refresh() {
    const auto source = connection_.lock();
    if (!source) return;
    ActionsFormParts::showValue(*enabled_, source->enabled());
    ActionsFormParts::showValue(*method_, int(source->method()));
    const Method method = source->method();
    if (interfaceRow_) {
        interfaceRow_->setVisible(method == Method::tcpServer);
        interfaceRow_->refresh();
    }
    hostRow_->setVisible(method == Method::tcpClient);
    if (host_->text() != source->hostname()) host_->setText(source->hostname());
    port_->refresh();
    versionRow_->setVisible(method != Method::udp);
    ActionsFormParts::showValue(*version_, int(source->streamFraming()));
    ActionsFormParts::showValue(*bundle_, source->ignoreBundleTimeTags());
    bundleRow_->setCaption(LocalizedStringResource::plain(source->ignoreBundleTimeTags()
                                                              ? "CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"
                                                              : "CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO"));
}

} // namespace kestrin
