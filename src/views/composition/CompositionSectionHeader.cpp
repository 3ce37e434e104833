/*
 * Builds one row from a symbol and a title: icon, bold label and a trailing stretch, all children
 * of the returned widget, which belongs to the given parent.
 */
#include "views/composition/CompositionSectionHeader.h"

#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kestrin {

QWidget* compositionSectionHeader(AppSymbol symbol, const QString& title, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName("compositionSectionHeader");
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto* icon = new QLabel(header);
    icon->setPixmap(ConnectionStatusStyle::symbol(symbol, header->palette().color(QPalette::WindowText), QSize(16, 16)));
    auto* label = FormStyle::plainLabel(title, header);
    // Starting from the label's own font keeps its family and size; only the weight changes.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    return header;
}

} // namespace kestrin
