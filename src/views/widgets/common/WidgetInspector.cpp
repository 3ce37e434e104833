#include "views/widgets/common/WidgetInspector.h"

#include "models/layout/widgets/Widget.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/main/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

void reportWidgetEdits(const WidgetSelection& widgets) {
    for (const auto& widget : widgets) {
        if (!widget) continue;
        // The pending report would only repeat this one.
        widget->interactionDebouncer().cancel();
        widget->notifyChange();
    }
}

WidgetInspectorSection::WidgetInspectorSection(const QString& title, AppSymbol symbol, QWidget* parent)
    : QWidget(parent), title_(FormStyle::plainLabel(title, this)), form_(new FormSection(QString(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setPixmap(ConnectionStatusStyle::symbol(symbol, palette().color(QPalette::WindowText), QSize(14, 14)));
    header->addWidget(icon);
    title_->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    header->addWidget(title_, 1);
    column->addLayout(header);
    column->addWidget(form_);
}

} // namespace kestrin
