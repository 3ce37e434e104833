#pragma once

#include "foundation/AppSymbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace kestrin {

class AccentCheckBox;
class FormRow;
class FormSection;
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

// A check box with its own label, its mark in the accent colour, as wide as
// its label; its clicks alone report.
AccentCheckBox* checkBox(const QString& label, std::function<void(bool)> onToggled, QWidget* parent = nullptr);
void showValue(QCheckBox& box, bool on);

// A section whose header is its symbol beside its title.
FormSection* symbolSection(AppSymbol symbol, const QString& title, QWidget* parent);
// Puts the symbol before a row's label.
void setLabelSymbol(FormRow& row, AppSymbol symbol);

} // namespace ActionsFormParts

} // namespace kestrin
