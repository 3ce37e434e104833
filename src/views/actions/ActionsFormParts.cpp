#include "views/actions/ActionsFormParts.h"

#include "views/common/AccentCheckBox.h"
#include "views/common/ConnectionStatusStyle.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/forms/Stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace kestrin::ActionsFormParts {

QComboBox* picker(const std::vector<std::pair<QString, QVariant>>& options, std::function<void(const QVariant&)> onChosen,
                  QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const auto& [text, value] : options) box->addItem(text, value);
    // activated is the operator's choice only; setting the index does not send it.
    QObject::connect(box, &QComboBox::activated, box, [box, onChosen = std::move(onChosen)](int index) {
        if (index >= 0) onChosen(box->itemData(index));
    });
    return box;
}

void showValue(QComboBox& picker, const QVariant& value) {
    const QSignalBlocker blocker(&picker);
    picker.setCurrentIndex(picker.findData(value));
}

SwitchButton* toggle(std::function<void(bool)> onToggled, QWidget* parent) {
    auto* button = new SwitchButton(parent);
    button->setCheckable(true);
    QObject::connect(button, &SwitchButton::clicked, button, [onToggled = std::move(onToggled)](bool on) { onToggled(on); });
    return button;
}

void showValue(SwitchButton& toggle, bool on) {
    const QSignalBlocker blocker(&toggle);
    toggle.setChecked(on);
}

AccentCheckBox* checkBox(const QString& label, std::function<void(bool)> onToggled, QWidget* parent) {
    auto* box = new AccentCheckBox(label, parent);
    // A click beside the label is no click on the box.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QObject::connect(box, &QCheckBox::clicked, box, [onToggled = std::move(onToggled)](bool on) { onToggled(on); });
    return box;
}

void showValue(QCheckBox& box, bool on) {
    const QSignalBlocker blocker(&box);
    box.setChecked(on);
}

namespace {
QLabel* symbolLabel(AppSymbol symbol, QWidget* parent, int side = 16) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("sectionSymbol"));
    icon->setPixmap(ConnectionStatusStyle::symbol(symbol, parent->palette().color(QPalette::WindowText), QSize(side, side)));
    icon->setFixedSize(side, side);
    return icon;
}
} // namespace

FormSection* symbolSection(AppSymbol symbol, const QString& title, QWidget* parent) {
    auto* section = new FormSection(QString(), parent);
    auto* header = new QWidget(section);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(symbolLabel(symbol, header));
    auto* label = FormStyle::plainLabel(title, header);
    label->setObjectName(QStringLiteral("sectionHeader"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);
    row->addStretch(1);
    // Before any row: the section lays its widgets out in the order added.
    section->addWidget(header);
    return section;
}

void setLabelSymbol(FormRow& row, AppSymbol symbol) {
    // The label keeps its text and its place in the section's label column;
    // the symbol sits in the room left on its leading side.
    QLabel* label = row.label();
    // No taller than a line of the label, which is as high as its text.
    const int side = std::min(16, label->fontMetrics().height());
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbolLabel(symbol, label, side), 0, Qt::AlignLeading | Qt::AlignVCenter);
    layout->addStretch(1);
    // The indent is taken on the side the label's text aligns to, in either
    // direction, and style sheets leave it alone.
    label->setIndent(side + 6);
}

} // namespace kestrin::ActionsFormParts
