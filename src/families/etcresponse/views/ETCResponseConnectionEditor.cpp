#include "families/etcresponse/views/ETCResponseConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/etcresponse/model/ETCResponseConnection.h"
#include "models/network/NetworkTexts.h"
#include "views/connections/ConnectionEditors.h"
#include "views/forms/ConnectionForm.h"
#include "views/forms/FieldRows.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/settings/SettingsPages.h"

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
template <class Get, class Set>
Binding<std::int64_t> bindFilter(ETCResponseConnection& connection, Get get, Set set) {
    return bindConnection<std::int64_t>(
        connection, [get](ETCResponseConnection& c) { return get(c.msc()); },
        [set](ETCResponseConnection& c, std::int64_t value) {
            auto filter = c.msc();
            if (set(filter, value)) c.setMSC(filter);
        });
}

// The entries of sectioned options, and where each section after the first
// begins, for the separators between them.
template <class T, class Value, class Title>
std::pair<std::vector<FieldChoice>, std::vector<int>> sectioned(const std::vector<std::vector<T>>& sections,
                                                                 Value value, Title title) {
    std::vector<FieldChoice> choices;
    std::vector<int> starts;
    for (const auto& section : sections) {
        if (!choices.empty()) starts.push_back(static_cast<int>(choices.size()));
        for (const auto& item : section) choices.push_back({value(item), title(item)});
    }
    return {choices, starts};
}

void separate(QComboBox* picker, const std::vector<int>& starts) {
    // From the back, so earlier indices stay where they are.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) picker->insertSeparator(*it);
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
    field_->setValidator(hostRefusal);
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
    : FormSection(QString(), parent) {
    setObjectName(QStringLiteral("mscSection"));
    const auto device = fieldforms::mscDeviceId();
    deviceId_ = new ChoiceFieldRow(
        text(device.labelKey),
        bindFilter(
            connection, [](const Filter& f) { return static_cast<std::int64_t>(f.deviceId.raw); },
            [](Filter& f, std::int64_t raw) {
                const auto id = MSCDeviceID::fromRaw(static_cast<int>(raw));
                if (id) f.deviceId = *id;
                return id.has_value();
            }),
        device.choices());
    deviceId_->picker()->setObjectName(QStringLiteral("mscDeviceIdPicker"));

    const auto formats = sectioned(
        MSCCommandFormats::filterSections(),
        [](MSCCommandFormat f) { return static_cast<std::int64_t>(MSCCommandFormats::raw(f)); },
        [](MSCCommandFormat f) { return MSCCommandFormats::label(f); });
    commandFormat_ = new ChoiceFieldRow(
        text("CONNECTION_COMMON_MIDI_COMMAND_FORMAT_LABEL"),
        bindFilter(
            connection, [](const Filter& f) { return static_cast<std::int64_t>(MSCCommandFormats::raw(f.commandFormat)); },
            [](Filter& f, std::int64_t raw) {
                const auto format = MSCCommandFormats::fromRaw(static_cast<int>(raw));
                if (format) f.commandFormat = *format;
                return format.has_value();
            }),
        formats.first);
    separate(commandFormat_->picker(), formats.second);
    commandFormat_->picker()->setObjectName(QStringLiteral("mscCommandFormatPicker"));

    const auto commands = sectioned(
        MSCCommands::filterSections(), [](MSCCommand c) { return static_cast<std::int64_t>(mscCommandRaw(c)); },
        [](MSCCommand c) { return mscCommandLabel(c); });
    command_ = new ChoiceFieldRow(
        text("CONNECTION_COMMON_MIDI_COMMAND_LABEL"),
        bindFilter(
            connection, [](const Filter& f) { return static_cast<std::int64_t>(mscCommandRaw(f.command)); },
            [](Filter& f, std::int64_t raw) {
                const auto command = raw >= 0 && raw <= 255 ? mscCommandFromRaw(static_cast<std::uint8_t>(raw))
                                                            : std::nullopt;
                if (command) f.command = *command;
                return command.has_value();
            }),
        commands.first);
    separate(command_->picker(), commands.second);
    command_->picker()->setObjectName(QStringLiteral("mscCommandPicker"));

    for (auto* row : {deviceId_, commandFormat_, command_}) {
        row->refreshOn(&connection, &ConnectionBase::settingsChanged);
        addRow(row);
    }
}

ETCResponseConnectionEditor::ETCResponseConnectionEditor(ETCResponseConnection& connection, NetworkModel& networkModel,
                                                         QWidget* parent)
    : QWidget(parent), connection_(&connection) {
    setObjectName(QStringLiteral("etcResponseConnectionEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    enabled_ = new ConnectionEnabledSection(connection, this);
    layout->addWidget(enabled_);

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
    layout->addWidget(network);

    auto* gateway = new FormSection(QString(), this);
    gateway->setObjectName(QStringLiteral("gatewaySection"));
    model_ = form.choice("format", QStringLiteral("modelPicker"));
    terminator_ = form.choice("terminator", QStringLiteral("terminatorPicker"));
    gateway->addRow(model_);
    gateway->addRow(terminator_);
    layout->addWidget(gateway);

    msc_ = new ETCResponseConnectionMSCEditor(connection, this);
    layout->addWidget(msc_);
    footer_ = FormStyle::captionLabel(this);
    footer_->setObjectName(QStringLiteral("mscFooter"));
    footer_->setText(text("CONNECTION_COMMON_MSC_SECTION_FOOTER"));
    layout->addWidget(footer_);
    layout->addStretch(1);

    sections_ = {enabled_, network, gateway, msc_};
    alignLabels();
    connect(&connection, &ConnectionBase::settingsChanged, this, &ETCResponseConnectionEditor::refreshSections);
    refreshSections();
}

void ETCResponseConnectionEditor::refreshSections() {
    if (!connection_) return;
    // Hidden, the filters keep their values for when MIDI comes back.
    const bool midi = connection_->model() == ResponseGateway::midi;
    msc_->setVisible(midi);
    footer_->setVisible(midi);
}

void ETCResponseConnectionEditor::alignLabels() {
    // The sections read as one form.
    int labelWidth = 0;
    for (const auto* section : sections_) labelWidth = std::max(labelWidth, section->labelWidth());
    for (auto* section : sections_) section->setMinimumLabelWidth(labelWidth);
}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::etcResponse, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* etc = dynamic_cast<ETCResponseConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!etc || !network) return nullptr;
        return new ETCResponseConnectionEditor(*etc, *network, parent);
    });
} // namespace

} // namespace kestrin
