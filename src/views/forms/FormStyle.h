#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace kestrin {

// Small pieces every kit control shares.
namespace FormStyle {

// A label for any text, outside text included: never read as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent);
// The line beside a field that says why its text is refused; hidden while
// there is nothing to say.
QLabel* errorLabel(QWidget* parent);
void showError(QLabel* label, const std::optional<LocalizedStringResource>& error);
// A caption under a row: secondary text, red while the value is not valid.
void styleCaption(QLabel* label, bool valid);
// The caption line itself, in the caption font, wrapping.
QLabel* captionLabel(QWidget* parent);
// A text for a button or menu item: shown as it is, without mnemonics.
QString buttonText(const QString& text);

} // namespace FormStyle
} // namespace kestrin
