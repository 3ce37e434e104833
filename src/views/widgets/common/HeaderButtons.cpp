#include "views/widgets/common/HeaderButtons.h"

#include "views/forms/FormStyle.h"
#include "views/widgets/common/WidgetSectionControls.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

namespace kestrin {

HeaderButtons::HeaderButtons(QWidget* parent) : QWidget(parent) {
    line_ = new QHBoxLayout(this);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(4);
    line_->addStretch(1);
}

QToolButton* HeaderButtons::add(const QString& title, AppSymbol symbol) {
    auto* button = new QToolButton(this);
    button->setText(FormStyle::buttonText(title));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(sectionSymbol(symbol, QSize(16, 16), *this)));
    button->setAccessibleName(title);
    button->setProperty("kestrinSymbol", QString::fromLatin1(systemName(symbol)));
    line_->addWidget(button);
    buttons_.push_back(button);
    updateGeometry();
    return button;
}

int HeaderButtons::width(int style) const {
    int total = 0;
    for (QToolButton* button : buttons_) {
        QToolButton probe;
        probe.setFont(button->font());
        probe.setIcon(button->icon());
        probe.setText(button->text());
        probe.setToolButtonStyle(static_cast<Qt::ToolButtonStyle>(style));
        total += probe.sizeHint().width();
    }
    if (buttons_.size() > 1) total += line_->spacing() * int(buttons_.size() - 1);
    return total;
}

QSize HeaderButtons::sizeHint() const { return {width(Qt::ToolButtonTextBesideIcon), QWidget::sizeHint().height()}; }

QSize HeaderButtons::minimumSizeHint() const {
    return {width(Qt::ToolButtonIconOnly), QWidget::minimumSizeHint().height()};
}

void HeaderButtons::resizeEvent(QResizeEvent* event) {
    const auto style = QWidget::width() >= sizeHint().width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolButton* button : buttons_) {
        button->setToolButtonStyle(style);
        // A hover text only while the symbol stands alone.
        button->setToolTip(style == Qt::ToolButtonIconOnly ? button->accessibleName().toHtmlEscaped() : QString());
    }
    QWidget::resizeEvent(event);
}

} // namespace kestrin
