/*
 * Paints the combo box's frame and then its label, shortening the text in the style option between
 * the two; shownText works out the same elision for a caller.
 */
#include "views/forms/ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kestrin {

namespace {
QString elided(const QComboBox& box, const QStyleOptionComboBox& option) {
    // The style's own text area, which leaves out the arrow.
    const QRect room = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    return box.fontMetrics().elidedText(option.currentText, Qt::ElideRight, room.width());
}
} // namespace

QString ElidingComboBox::shownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return elided(*this, option);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the option's copy is shortened, so currentText() stays whole. An editable box shows its
    // text in its line edit.
    if (!isEditable()) option.currentText = elided(*this, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace kestrin
