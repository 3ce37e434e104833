#pragma once

#include <QComboBox>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace kestrin {

class SwitchButton;

// The small controls the actions editors share. Each shows a value when
// told and reports only the operator's own choice, so showing a value never
// writes it back. Main thread.
namespace ActionsFormParts {

// A picker of fixed options (text and value); onChosen runs only for a
// choice the operator made.
QComboBox* picker(const std::vector<std::pair<QString, QVariant>>& options, std::function<void(const QVariant&)> onChosen,
                  QWidget* parent = nullptr);
// Shows the entry of the value without reporting it; none selected when no
// entry has it.
void showValue(QComboBox& picker, const QVariant& value);

// A switch whose clicks alone report.
SwitchButton* toggle(std::function<void(bool)> onToggled, QWidget* parent = nullptr);
void showValue(SwitchButton& toggle, bool on);

} // namespace ActionsFormParts

} // namespace kestrin
