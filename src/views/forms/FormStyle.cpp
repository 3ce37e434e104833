#include "views/forms/FormStyle.h"

#include <QLabel>
#include <QPalette>

namespace kestrin::FormStyle {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* errorLabel(QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName(QStringLiteral("error"));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x1e));
    label->setPalette(palette);
    label->hide();
    return label;
}

void showError(QLabel* label, const std::optional<LocalizedStringResource>& error) {
    if (error) {
        label->setText(error->resolved());
        label->show();
    } else {
        label->clear();
        label->hide();
    }
}

void styleCaption(QLabel* label, bool valid) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     valid ? QPalette().color(QPalette::PlaceholderText) : QColor(0xd7, 0x26, 0x1e));
    label->setPalette(palette);
}

QLabel* captionLabel(QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName(QStringLiteral("caption"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QString buttonText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace kestrin::FormStyle
