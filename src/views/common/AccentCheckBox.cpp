#include "views/common/AccentCheckBox.h"

#include <QEvent>

namespace kestrin {

AccentCheckBox::AccentCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { tint(); }

void AccentCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !tinting_) tint();
}

void AccentCheckBox::tint() {
    // The style draws the mark in the text colour; the label keeps its own.
    tinting_ = true;
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        colours.setColor(group, QPalette::Text, colours.color(group, QPalette::Highlight));
    setPalette(colours);
    tinting_ = false;
}

} // namespace kestrin
