#include "views/connections/ConnectionEditorRows.h"

#include "views/actions/ActionsButtons.h"

#include "app/ui/SceneViewModel.h"
#include "foundation/Formatters.h"
#include "models/actions/ActionsTexts.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/NetworkTexts.h"
#include "views/forms/FormRowLayout.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiTextField.h"
#include "views/forms/MultiValueTextField.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/Stepper.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrin {

namespace {
QString text(const char* key) { return localized(key); }

QWidget* row(QWidget* first, QWidget* second = nullptr) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first, 1);
    if (second) layout->addWidget(second, 0, Qt::AlignVCenter);
    return box;
}
} // namespace

// ---- Indicators ----

QColor color(IndicatorState::Tone tone) {
    switch (tone) {
    case IndicatorState::Tone::secondary: return ConnectionStatusStyle::secondary();
    case IndicatorState::Tone::green: return ConnectionStatusStyle::green();
    case IndicatorState::Tone::yellow: return ConnectionStatusStyle::yellow();
    case IndicatorState::Tone::red: return ConnectionStatusStyle::red();
    }
    return ConnectionStatusStyle::secondary();
}

IndicatorState multicastJoinIndicator(bool enabled, bool multicastReady, const QString& hostname) {
    using Tone = IndicatorState::Tone;
    if (!enabled) return {Tone::secondary, LocalizedStringResource::plain("CONNECTION_COMMON_MULTICAST_JOIN_DISABLED_HELP")};
    if (multicastReady) return {Tone::green, Texts::connectionCommonMulticastJoinSuccessHelp(hostname)};
    return {Tone::red, Texts::connectionCommonMulticastJoinFailedHelp(hostname)};
}

IndicatorState controlStatusIndicator(const std::optional<ConnectionStatus>& controlStatus) {
    using Tone = IndicatorState::Tone;
    const auto help = controlStatusLabel(controlStatus);
    if (!controlStatus) return {Tone::red, help};
    switch (controlStatus->statusCase()) {
    case ConnectionStatus::Case::disconnected: return {Tone::red, help};
    case ConnectionStatus::Case::connectedErrors: return {Tone::yellow, help};
    case ConnectionStatus::Case::initialized:
    case ConnectionStatus::Case::disabled: return {Tone::secondary, help};
    case ConnectionStatus::Case::listening:
    case ConnectionStatus::Case::connected: return {Tone::green, help};
    }
    return {Tone::red, help};
}

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusDot"));
    setFixedSize(sizeHint());
}

void StatusDot::setState(const IndicatorState& state) {
    if (state == state_ && !toolTip().isEmpty()) return;
    state_ = state;
    // A host name is outside text: the tip shows it as it stands.
    setToolTip(Qt::convertFromPlainText(state_.help.resolved()));
    setAccessibleDescription(state_.help.resolved());
    update();
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(state_.tone));
    const double side = std::min(width(), height()) - 2;
    painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

ControlStatusIndicator::ControlStatusIndicator(ConnectionInfo& info, QWidget* parent)
    : StatusDot(parent), info_(&info) {
    setObjectName(QStringLiteral("controlStatusIndicator"));
    connect(info_, &ConnectionInfo::controlStatusChanged, this, &ControlStatusIndicator::refresh);
    refresh();
}

void ControlStatusIndicator::refresh() {
    if (info_) setState(controlStatusIndicator(info_->controlStatus()));
}

// ---- Toggle ----

ConnectionToggleRow::ConnectionToggleRow(const QString& label, Binding<bool> value, ConnectionBase& connection,
                                         QWidget* parent)
    : CheckBoxFieldRow(label, std::move(value), {}, true, parent) {
    refreshOn(&connection, &ConnectionBase::settingsChanged);
}

// ---- Status and name ----

QString statusDetailText(const ConnectionStatus& status) {
    // A fixed text, not looked up.
    return status.label().detail.value_or(QStringLiteral("No errors"));
}

ConnectionStatusRow::ConnectionStatusRow(ConnectionInfo& info, QWidget* parent)
    : FormRow(text("CONNECTION_COMMON_STATUS_LABEL"), parent), info_(&info) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = FormStyle::plainLabel({}, box);
    title_->setObjectName(QStringLiteral("statusTitle"));
    detail_ = FormStyle::captionLabel(box);
    detail_->setObjectName(QStringLiteral("statusDetail"));
    FormStyle::styleCaption(title_, true);
    FormStyle::styleCaption(detail_, true);
    title_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    detail_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    layout->addWidget(title_);
    layout->addWidget(detail_);
    setContent(box);
    refreshOn(&info, &ConnectionInfo::statusChanged);
    refresh();
}

void ConnectionStatusRow::refresh() {
    if (!info_) return;
    const auto status = info_->status();
    title_->setText(status.label().title.resolved());
    // An error text comes from outside: shown as plain text.
    detail_->setText(statusDetailText(status));
}

ConnectionNameRow::ConnectionNameRow(ConnectionInfo& info, QWidget* parent)
    : FormRow(text("CONNECTION_COMMON_NAME_LABEL"), parent) {
    QPointer<ConnectionInfo> record(&info);
    field_ = new MultiTextField(text("CONNECTION_COMMON_NAME_LABEL"),
                                MultiBinding<QString>::single({[record] { return record ? record->name() : QString(); },
                                                               [record](const QString& name) {
                                                                   if (record) record->setName(name);
                                                               }}),
                                text("CONNECTION_COMMON_NAME_PLACEHOLDER"));
    field_->setObjectName(QStringLiteral("nameField"));
    setContent(field_);
    refreshOn(&info, &ConnectionInfo::nameChanged);
}

void ConnectionNameRow::refresh() { field_->refresh(); }

ConnectionEditorInfo ConnectionEditorInfo::addTo(FormSection& section, ConnectionInfo& info) {
    ConnectionEditorInfo rows;
    rows.status = new ConnectionStatusRow(info);
    rows.name = new ConnectionNameRow(info);
    section.addRow(rows.status);
    section.addRow(rows.name);
    return rows;
}

ConnectionEnabledSection::ConnectionEnabledSection(ConnectionBase& connection, QWidget* parent)
    : FormSection(QString(), parent) {
    setObjectName(QStringLiteral("enabledSection"));
    enabled_ = new ConnectionToggleRow(
        text("CONNECTION_COMMON_ENABLED_LABEL"),
        bindConnection<bool>(connection, [](ConnectionBase& c) { return c.enabled(); },
                             [](ConnectionBase& c, bool on) { c.setEnabled(on); }),
        connection);
    enabled_->setObjectName(QStringLiteral("enabledRow"));
    addRow(enabled_);
    info_ = ConnectionEditorInfo::addTo(*this, connection.info());
}

// ---- Transport ----

NetworkInterfaceRow* makeConnectionInterfaceRow(NetworkModel& networkModel, ConnectionBase& connection,
                                                std::function<QString()> displayName) {
    auto binding = bindConnection<QString>(connection, [](ConnectionBase& c) { return c.interface(); },
                                           [](ConnectionBase& c, const QString& name) { c.setInterface(name); });
    if (!displayName) displayName = [binding] { return interfaceLabel(binding.get()); };
    auto* row = new NetworkInterfaceRow(networkModel, binding, std::move(displayName));
    row->setObjectName(QStringLiteral("interfaceRow"));
    row->refreshOn(&connection, &ConnectionBase::settingsChanged);
    return row;
}

ConnectionHostRow::ConnectionHostRow(ConnectionBase& connection, const QString& prompt, QWidget* parent)
    : TextFieldRow(
          text("CONNECTION_COMMON_IP_HOST_LABEL"),
          bindConnection<QString>(connection, [](ConnectionBase& c) { return c.hostname(); },
                                  [](ConnectionBase& c, const QString& host) { c.setHostname(host); }),
          prompt, {}, parent) {
    field()->setObjectName(QStringLiteral("hostField"));
    refreshOn(&connection, &ConnectionBase::settingsChanged);
}

ConnectionValueRow::ConnectionValueRow(const QString& label, const QString& value, QWidget* parent)
    : AdaptiveLabeledContent(label, nullptr, parent) {
    value_ = FormStyle::plainLabel(value, this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    setContent(value_);
}

void ConnectionValueRow::setValue(const QString& value) { value_->setText(value); }

ConnectionMulticastRow::ConnectionMulticastRow(ConnectionBase& connection, std::function<bool()> multicastReady,
                                               QWidget* parent)
    : AdaptiveLabeledContent(text("CONNECTION_COMMON_MULTICAST_LABEL"), nullptr, parent), connection_(&connection),
      multicastReady_(std::move(multicastReady)) {
    field_ = new MultiTextField(text("CONNECTION_COMMON_MULTICAST_LABEL"),
                                MultiBinding<QString>::single(bindConnection<QString>(
                                    connection, [](ConnectionBase& c) { return c.hostname(); },
                                    [](ConnectionBase& c, const QString& host) { c.setHostname(host); })),
                                text("CONNECTION_COMMON_MULTICAST_PLACEHOLDER"));
    field_->setObjectName(QStringLiteral("multicastField"));
    indicator_ = new StatusDot;
    indicator_->setObjectName(QStringLiteral("multicastIndicator"));
    setContent(row(field_, indicator_));
    // The help names the group as typed, before the handler has it.
    connect(field_, &MultiTextField::wrote, this, &ConnectionMulticastRow::refresh);
    refreshOn(&connection, &ConnectionBase::settingsChanged);
    refresh();
}

void ConnectionMulticastRow::refresh() {
    if (!connection_) return;
    field_->refresh();
    indicator_->setState(multicastJoinIndicator(connection_->enabled(), multicastReady_ && multicastReady_(),
                                                connection_->hostname()));
}

// ---- Cue observation ----

ConnectionCueObservationSection::ConnectionCueObservationSection(std::vector<CueObservationToggle> toggles,
                                                                 ConnectionBase& connection, QWidget* parent)
    : FormSection(QString(), parent), toggles_(std::move(toggles)) {
    setObjectName(QStringLiteral("cueObservationSection"));
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        auto* check = new QCheckBox(FormStyle::buttonText(toggles_[i].label), box);
        layout->addWidget(check);
        boxes_.push_back(check);
        connect(check, &QCheckBox::clicked, this, [this, i](bool on) {
            toggles_[i].value.set(on);
            refresh();
        });
    }
    auto* observed = new AdaptiveLabeledContent(text("CONNECTION_COMMON_CUE_OBSERVATION_SECTION_TITLE"), box);
    addRow(observed);
    auto* note = FormStyle::captionLabel(this);
    FormStyle::styleCaption(note, true);
    note->setText(text("CONNECTION_COMMON_CUE_OBSERVATION_INFO"));
    addWidget(note);
    connect(&connection, &ConnectionBase::settingsChanged, this, &ConnectionCueObservationSection::refresh);
    refresh();
}

void ConnectionCueObservationSection::refresh() {
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        const bool on = toggles_[i].value.get();
        if (boxes_[i]->isChecked() != on) boxes_[i]->setChecked(on);
    }
}

// ---- Actions ----

ActionsJumpButton* makeActionsJumpRow(ConnectionKind kind, SceneViewModel& scene) {
    const auto kinds = relatedActionsKinds(kind);
    if (!kinds || kinds->empty()) return nullptr;
    return new ActionsJumpButton(scene, std::vector<ActionsKind>(kinds->begin(), kinds->end()));
}

} // namespace kestrin
