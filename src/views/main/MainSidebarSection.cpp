/*
 * Lays a header row over a single content widget and folds that content on the owner's word. The
 * last state set is remembered even while there is no content, so setExpanded and setContent may
 * be called in either order.
 */
#include "views/main/MainSidebarSection.h"

#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin {

MainSidebarSection::MainSidebarSection(const QString& title, QWidget* icon, bool collapsible, QWidget* parent)
    : QWidget(parent), collapsible_(collapsible), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(8, 4, 8, 4);
    column_->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    if (collapsible) {
        disclosure_ = new QToolButton(this);
        disclosure_->setObjectName(QStringLiteral("disclosure"));
        disclosure_->setAutoRaise(true);
        disclosure_->setArrowType(Qt::DownArrow);
        disclosure_->setFixedSize(16, 16);
        // While expanded_ is true a click emits false and expanded_ stays true, so a second click
        // before the owner answers asks for false again.
        connect(disclosure_, &QToolButton::clicked, this, [this] { Q_EMIT expansionRequested(!expanded_); });
        header->addWidget(disclosure_);
    }
    if (icon) {
        icon->setParent(this);
        header->addWidget(icon);
    }
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("title"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ConnectionStatusStyle::secondary());
    label->setPalette(palette);
    header->addWidget(label);
    header->addStretch(1);
    column_->addLayout(header);
}

void MainSidebarSection::setExpanded(bool expanded) {
    if (!collapsible_) expanded = true;
    expanded_ = expanded;
    if (disclosure_) disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (content_) content_->setVisible(expanded);
}

void MainSidebarSection::setContent(QWidget* content) {
    if (content_ == content) return;
    // The old content is deleted at once and Qt drops it from the layout; passing null therefore
    // just empties the section.
    delete content_;
    content_ = content;
    if (!content_) return;
    content_->setParent(this);
    column_->addWidget(content_);
    // Reparenting hides a widget, so it is shown explicitly here, or kept hidden if the section is
    // folded.
    content_->setVisible(expanded_);
}

} // namespace kestrin
