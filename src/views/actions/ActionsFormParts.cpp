#include "views/actions/ActionsFormParts.h"

#include "views/forms/Stepper.h"

#include <QSignalBlocker>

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

} // namespace kestrin::ActionsFormParts
