#include "views/settings/general/SACNOutputConnectionEditor.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/services/SACNOutputConnection.h"
#include "views/forms/FormRow.h"
#include "views/forms/NetworkInterfaceRow.h"
#include "views/forms/NumberFormatter.h"
#include "views/forms/Stepper.h"
#include "views/forms/StepperRow.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace kestrin {

namespace {

QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

QPixmap disc(const QColor& colour, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return pixmap;
}

// A switch whose own label is the row's; only a click writes.
SwitchButton* makeSwitch(const QString& label, const char* name, QWidget* parent) {
    auto* button = new SwitchButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    return button;
}

} // namespace

QColor SACNOutputConnectionEditor::statusDotColor(const ConnectionStatus& status) {
    switch (status.statusCase()) {
    case ConnectionStatus::Case::disconnected:
    case ConnectionStatus::Case::connectedErrors: return ConnectionStatusStyle::red();
    case ConnectionStatus::Case::listening:
    case ConnectionStatus::Case::connected: return ConnectionStatusStyle::green();
    case ConnectionStatus::Case::initialized:
    case ConnectionStatus::Case::disabled: break;
    }
    return ConnectionStatusStyle::secondary();
}

SACNOutputConnectionEditor::SACNOutputConnectionEditor(SACNOutputConnection& connection, NetworkModel* networkModel,
                                                       FormSection& section)
    : QObject(&section), connection_(&connection) {
    setObjectName(QStringLiteral("sACNOutputConnectionEditor"));

    // 1: the switch, then the status dot.
    const QString enabledLabel = text("CONNECTION_COMMON_ENABLED_LABEL");
    auto* enabledContent = new QWidget(&section);
    auto* enabledLayout = new QHBoxLayout(enabledContent);
    enabledLayout->setContentsMargins(0, 0, 0, 0);
    enabled_ = makeSwitch(enabledLabel, "sACNOutputEnabled", enabledContent);
    dot_ = new QLabel(enabledContent);
    dot_->setObjectName(QStringLiteral("sACNOutputStatusDot"));
    enabledLayout->addWidget(enabled_);
    enabledLayout->addWidget(dot_);
    enabledLayout->addStretch(1);
    enabledRow_ = new AdaptiveLabeledContent(enabledLabel, enabledContent);
    section.addRow(enabledRow_);
    connect(enabled_, &SwitchButton::clicked, this, [this](bool on) {
        if (connection_) connection_->setEnabled(on);
        refreshSwitches();
    });

    // 2: the interface, chosen in the row's popover.
    if (networkModel) {
        interface_ = new NetworkInterfaceRow(
            *networkModel,
            {[this] { return connection_ ? connection_->interface() : QString(); },
             [this](const QString& name) {
                 if (connection_) connection_->setInterface(name);
             }},
            [this] { return connection_ ? connection_->interfaceLabel() : interfaceLabel(QString()); });
        section.addRow(interface_);
        interface_->refreshOn(&connection, &SACNOutputConnection::interfaceChanged);
    }

    // 3 and 4: whole numbers within E1.31's ranges; the field refuses other
    // text with the reason beside it, the stepper stops at the ends.
    StepperRow::Options numbers;
    numbers.keyboardHint = KeyboardHint::numberPad;
    const IntegerFormatter universes(SACNOutputConnection::minimumUniverseNumber,
                                     SACNOutputConnection::maximumUniverseNumber);
    universe_ = new StepperRow(text("CONNECTION_SACN_UNIVERSE_LABEL"), text("CONNECTION_SACN_UNIVERSE_PLACEHOLDER"),
                               {[this] { return connection_ ? connection_->universeNumber() : std::int64_t(0); },
                                [this](const std::int64_t& universe) {
                                    if (connection_) connection_->setUniverseNumber(universe);
                                }},
                               universes.minimum(), universes.maximum(), universes, numbers);
    universe_->setObjectName(QStringLiteral("sACNOutputUniverse"));
    section.addRow(universe_);
    universe_->refreshOn(&connection, &SACNOutputConnection::universeNumberChanged);

    const IntegerFormatter priorities(SACNOutputConnection::minimumPriority, SACNOutputConnection::maximumPriority);
    priority_ = new StepperRow(text("CONNECTION_SACN_PRIORITY_LABEL"), text("CONNECTION_SACN_PRIORITY_PLACEHOLDER"),
                               {[this] { return connection_ ? connection_->priority() : std::int64_t(0); },
                                [this](const std::int64_t& priority) {
                                    if (connection_) connection_->setPriority(priority);
                                }},
                               priorities.minimum(), priorities.maximum(), priorities, numbers);
    priority_->setObjectName(QStringLiteral("sACNOutputPriority"));
    section.addRow(priority_);
    priority_->refreshOn(&connection, &SACNOutputConnection::priorityChanged);

    // 5: per-address priority.
    const QString perSlotLabel = text("CONNECTION_SACN_PER_ADDRESS_PRIORITY_LABEL");
    perSlot_ = makeSwitch(perSlotLabel, "sACNOutputPerSlotPriority", &section);
    perSlotRow_ = new AdaptiveLabeledContent(perSlotLabel, perSlot_);
    section.addRow(perSlotRow_);
    connect(perSlot_, &SwitchButton::clicked, this, [this](bool on) {
        if (connection_) connection_->setPerSlotPriority(on);
        refreshSwitches();
    });

    connect(&connection, &SACNOutputConnection::enabledChanged, this, &SACNOutputConnectionEditor::refreshSwitches);
    connect(&connection, &SACNOutputConnection::perSlotPriorityChanged, this,
            &SACNOutputConnectionEditor::refreshSwitches);
    connect(&connection, &SACNOutputConnection::statusChanged, this, &SACNOutputConnectionEditor::refreshStatus);
    refreshSwitches();
    refreshStatus();
}

void SACNOutputConnectionEditor::refreshSwitches() {
    if (!connection_) return;
    // Setting the checked state emits no click, so showing writes nothing.
    enabled_->setChecked(connection_->enabled());
    perSlot_->setChecked(connection_->perSlotPriority());
}

void SACNOutputConnectionEditor::refreshStatus() {
    if (!connection_) return;
    const ConnectionStatus status = connection_->status();
    dotColor_ = statusDotColor(status);
    dot_->setPixmap(disc(dotColor_, 12, dot_->devicePixelRatioF()));
    // The status in words for the tooltip and screen readers; plain text.
    const auto label = status.label();
    QString words = label.title.resolved();
    if (label.detail && !label.detail->isEmpty()) words += QStringLiteral(": ") + *label.detail;
    dot_->setAccessibleName(words);
    dot_->setToolTip(words.toHtmlEscaped());
}

} // namespace kestrin
