#include "views/widgets/common/WidgetSectionControls.h"

#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/MultiValue.h"
#include "views/common/AccentCheckBox.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

namespace kestrin {

QPixmap sectionSymbol(AppSymbol symbol, QSize size, const QWidget& widget) {
    return ConnectionStatusStyle::symbol(symbol, widget.palette().color(QPalette::WindowText), size);
}

WidgetInspectorSection::WidgetInspectorSection(AppSymbol symbol, const QString& title, QWidget* parent)
    : QWidget(parent), header_(FormStyle::plainLabel(title, this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(12, 8, 12, 8);
    layout_->setSpacing(6);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(header);
    icon->setObjectName(QStringLiteral("sectionSymbol"));
    icon->setPixmap(sectionSymbol(symbol, QSize(16, 16), *this));
    // Which symbol the picture stands for.
    icon->setProperty("kestrinSymbol", QString::fromLatin1(systemName(symbol)));
    header_->setParent(header);
    QFont font = header_->font();
    font.setBold(true);
    header_->setFont(font);
    row->addWidget(icon);
    row->addWidget(header_, 1);
    layout_->addWidget(header);
}

void WidgetInspectorSection::addRow(QWidget* row) {
    row->setParent(this);
    layout_->addWidget(row);
    alignLabels();
}

FormSection* WidgetInspectorSection::form() {
    if (!form_) {
        form_ = new FormSection(QString(), this);
        // The section already sets its rows in from the edges.
        QMargins margins = form_->layout()->contentsMargins();
        margins.setLeft(0);
        margins.setRight(0);
        form_->layout()->setContentsMargins(margins);
        addRow(form_);
    }
    return form_;
}

bool WidgetInspectorSection::event(QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::LayoutRequest) alignLabels();
    return QWidget::event(event);
}

bool WidgetInspectorSection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) alignLabels();
    return QWidget::eventFilter(watched, event);
}

void WidgetInspectorSection::alignLabels() {
    const auto rows = findChildren<FormRow*>();
    int width = 0;
    for (auto* row : rows) {
        if (!row->property("kestrinAligned").toBool()) {
            row->setProperty("kestrinAligned", true);
            row->installEventFilter(this);
        }
        // The column the form gave the row counts too: every row of the
        // form, nested ones included, lines up with the widest.
        width = std::max({width, row->naturalLabelWidth(), row->labelColumnWidth()});
    }
    for (auto* row : rows) row->setLabelColumnWidth(width);
}

MixedPicker::MixedPicker(const QStringList& titles, const QString& accessibleName, QWidget* parent)
    : QComboBox(parent) {
    setAccessibleName(accessibleName);
    addItems(titles);
    setPlaceholderText(mixedPlaceholder());
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, &MixedPicker::chosen);
}

QSize MixedPicker::minimumSizeHint() const {
    QSize whole = QComboBox::minimumSizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize few(metrics.horizontalAdvance(QLatin1Char('x')) * shortestShownCharacters, metrics.height());
    const QSize narrow = style()->sizeFromContents(QStyle::CT_ComboBox, &option, few, this);
    whole.setWidth(std::min(whole.width(), narrow.width()));
    return whole;
}

void MixedPicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull()) field.setLeft(field.left() + option.iconSize.width() + 4);
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, field.width() - 2));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void MixedPicker::showChoice(std::optional<int> index) {
    const int wanted = index.value_or(-1);
    if (currentIndex() == wanted) return;
    const QSignalBlocker blocker(this);
    setCurrentIndex(wanted);
}

MixedCheckBox::MixedCheckBox(const QString& text, QWidget* parent, Mark mark) : QCheckBox(text, parent), mark_(mark) {
    setTristate(true);
    if (mark_ == Mark::accent) AccentCheckBox::tintMark(*this);
    connect(this, &QCheckBox::clicked, this, [this] { Q_EMIT chosen(isChecked()); });
}

void MixedCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (mark_ == Mark::accent && event->type() == QEvent::PaletteChange) AccentCheckBox::tintMark(*this);
}

void MixedCheckBox::showValue(std::optional<bool> value) {
    const auto state = !value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked;
    if (checkState() == state) return;
    const QSignalBlocker blocker(this);
    setCheckState(state);
}

void MixedCheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

MixedSwitch::MixedSwitch(const QString& accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setAccessibleName(accessibleName);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(isChecked()); });
}

void MixedSwitch::showValue(std::optional<bool> value) {
    const QSignalBlocker blocker(this);
    mixed_ = !value;
    setChecked(value.value_or(false));
    update();
}

void MixedSwitch::nextCheckState() {
    setChecked(mixed_ ? true : !isChecked());
    mixed_ = false;
}

void MixedSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, (height() - 20) / 2.0, 36, 20).adjusted(1, 1, -1, -1);
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Mid);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    painter.setPen(Qt::NoPen);
    QColor fill = isChecked() && !mixed_ ? on : off;
    if (mixed_) fill = on.lighter(150);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    if (mixed_) x = track.center().x() - knob / 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace kestrin
