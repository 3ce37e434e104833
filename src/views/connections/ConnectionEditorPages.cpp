#include "views/connections/ConnectionEditorPages.h"

#include "views/forms/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

ConnectionEditorPages::ConnectionEditorPages(QWidget* form, QWidget* parent) : QStackedWidget(parent) {
    addWidget(form);
}

void ConnectionEditorPages::push(const QString& title, QWidget* page) {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("editorPage"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("\u2039"), frame);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(localized("CONNECTION_COMMON_EDITOR_BACK_BUTTON_TITLE"));
    back->setFlat(true);
    bar->addWidget(back);
    auto* heading = FormStyle::plainLabel(title, frame);
    heading->setObjectName(QStringLiteral("pageTitle"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    bar->addWidget(heading, 1);
    layout->addLayout(bar);
    layout->addWidget(page, 1);
    connect(back, &QPushButton::clicked, this, &ConnectionEditorPages::pop);
    addWidget(frame);
    setCurrentWidget(frame);
}

void ConnectionEditorPages::pop() {
    if (count() < 2) return;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->deleteLater();
    setCurrentIndex(count() - 1);
    Q_EMIT popped();
}

QWidget* ConnectionEditorPages::topPage() const { return count() < 2 ? nullptr : widget(count() - 1); }

QLabel* ConnectionEditorPages::topTitle() const {
    auto* top = topPage();
    return top ? top->findChild<QLabel*>(QStringLiteral("pageTitle")) : nullptr;
}

} // namespace kestrin
