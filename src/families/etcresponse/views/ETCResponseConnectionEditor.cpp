#include "families/etcresponse/views/ETCResponseConnectionEditor.h"

#include "families/etcresponse/model/ETCResponseConnection.h"
#include "models/network/NetworkTexts.h"
#include "views/connections/ConnectionEditorMaker.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

using Filter = ETCResponseConnectionMSC;

// One filter of the connection's MSC part; an edit keeps the other two.
template <class T, class Member>
Binding<T> bindFilter(ETCResponseConnection& connection, Member member) {
    return bindConnection<T>(
        connection, [member](ETCResponseConnection& c) { return c.msc().*member; },
        [member](ETCResponseConnection& c, const T& value) {
            auto filter = c.msc();
            filter.*member = value;
            c.setMSC(filter);
        });
}
} // namespace

IndicatorState etcResponseMulticastIndicator(bool enabled, bool isMulticast, bool multicastReady,
                                             const QString& hostname) {
    using Tone = IndicatorState::Tone;
    if (!enabled) return {Tone::secondary, LocalizedStringResource::plain("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP")};
    const auto help = multicastReady ? Texts::connectionCommonMulticastJoinSuccessHelp(hostname)
                                     : Texts::connectionCommonMulticastJoinFailedHelp(hostname);
    if (!isMulticast) return {Tone::secondary, help};
    return {multicastReady ? Tone::green : Tone::red, help};
}

ETCResponseMulticastRow::ETCResponseMulticastRow(ETCResponseConnection& connection, QWidget* parent)
    : AdaptiveLabeledContent(text("CONNECTION_COMMON_MULTICAST_LABEL"), nullptr, parent), connection_(&connection) {
    field_ = new MultiTextField(text("CONNECTION_COMMON_MULTICAST_LABEL"),
                                MultiBinding<QString>::single(bindConnection<QString>(
                                    connection, [](ETCResponseConnection& c) { return c.hostname(); },
                                    [](ETCResponseConnection& c, const QString& host) { c.setHostname(host); })),
                                text("CONNECTION_COMMON_MULTICAST_PLACEHOLDER"));
    field_->setObjectName(QStringLiteral("multicastField"));
    toggle_ = new SwitchButton;
    toggle_->setObjectName(QStringLiteral("multicastToggle"));
    toggle_->setAccessibleName(text("CONNECTION_ETC_RESPONSE_MULTI_CAST_ENABLE_LABEL"));
    indicator_ = new StatusDot;
    indicator_->setObjectName(QStringLiteral("multicastIndicator"));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    layout->addWidget(toggle_);
    layout->addWidget(indicator_);
    setContent(content);
    connect(toggle_, &SwitchButton::clicked, this, [this](bool on) {
        if (connection_) connection_->setIsMulticast(on);
        refresh();
    });
    refreshOn(&connection, &ConnectionBase::settingsChanged);
    refreshOn(&connection, &CueFeedConnection::multicastReadyChanged);
    refresh();
}

void ETCResponseMulticastRow::refresh() {
    if (!connection_) return;
    field_->refresh();
    field_->setEnabled(connection_->isMulticast());
    toggle_->setChecked(connection_->isMulticast());
    indicator_->setState(etcResponseMulticastIndicator(connection_->enabled(), connection_->isMulticast(),
                                                       connection_->multicastReady(), connection_->hostname()));
}

ETCResponseConnectionMSCEditor::ETCResponseConnectionMSCEditor(ETCResponseConnection& connection, QWidget* parent)
    : ConnectionMSCFilterSection({bindFilter<MSCDeviceID>(connection, &Filter::deviceId),
                                  bindFilter<MSCCommandFormat>(connection, &Filter::commandFormat),
                                  bindFilter<MSCCommand>(connection, &Filter::command)},
                                 connection, parent) {}

ETCResponseConnectionEditor::ETCResponseConnectionEditor(ETCResponseConnection& connection, NetworkModel& networkModel,
                                                         QWidget* parent)
    : ConnectionEditorForm(QStringLiteral("etcResponseConnectionEditor"), parent), connection_(&connection) {
    enabled_ = new ConnectionEnabledSection(connection, this);
    addSection(enabled_);

    ConnectionForm form(connection, ETCResponseConnection::fields().formFields());
    auto* network = new FormSection(QString(), this);
    network->setObjectName(QStringLiteral("networkSection"));
    const QPointer<ETCResponseConnection> weak(&connection);
    interface_ = makeConnectionInterfaceRow(networkModel, connection,
                                            [weak] { return weak ? weak->interfaceLabel() : QString(); });
    network->addRow(interface_);
    multicast_ = new ETCResponseMulticastRow(connection);
    network->addRow(multicast_);
    port_ = form.number("port");
    network->addRow(port_);
    addSection(network);

    auto* gateway = new FormSection(QString(), this);
    gateway->setObjectName(QStringLiteral("gatewaySection"));
    model_ = form.choice("format", QStringLiteral("modelPicker"));
    terminator_ = form.choice("terminator", QStringLiteral("terminatorPicker"));
    gateway->addRow(model_);
    gateway->addRow(terminator_);
    addSection(gateway);

    msc_ = new ETCResponseConnectionMSCEditor(connection, this);
    addSection(msc_);
    // Under the filters, in line with their rows.
    footer_ = ConnectionMSCFilterSection::makeFooter();
    msc_->addWidget(footer_);
    connect(&connection, &ConnectionBase::settingsChanged, this, &ETCResponseConnectionEditor::refreshSections);
    refreshSections();
}

void ETCResponseConnectionEditor::refreshSections() {
    if (!connection_) return;
    // Hidden, the filters keep their values for when MIDI comes back.
    const bool midi = connection_->model() == ResponseGateway::midi;
    msc_->setVisible(midi);
}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::etcResponse, connectionEditorMaker<ETCResponseConnection, ETCResponseConnectionEditor>());
} // namespace

} // namespace kestrin
