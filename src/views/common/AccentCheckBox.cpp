#include "views/common/AccentCheckBox.h"

#include <QEvent>

namespace kestrin {

AccentCheckBox::AccentCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { tintMark(*this); }

void AccentCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) tintMark(*this);
}

void AccentCheckBox::tintMark(QCheckBox& box) {
    // The style draws the mark in the text colour; the label keeps its own.
    QPalette colours = box.palette();
    bool changed = false;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor accent = colours.color(group, QPalette::Highlight);
        if (colours.color(group, QPalette::Text) == accent) continue;
        colours.setColor(group, QPalette::Text, accent);
        changed = true;
    }
    // Setting it raises another palette change, which then finds it tinted.
    if (changed) box.setPalette(colours);
}

} // namespace kestrin
