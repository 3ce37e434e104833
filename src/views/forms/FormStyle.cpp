#include "views/forms/FormStyle.h"

#include "views/common/TextStyle.h"

#include <QLabel>
#include <QPalette>

namespace kestrin::FormStyle {
namespace {

// While enabled only: a disabled form greys its texts as the style does.
void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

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
    setTextColour(label, QColor(0xd7, 0x26, 0x1e));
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
    setTextColour(label, valid ? QPalette().color(QPalette::PlaceholderText) : QColor(0xd7, 0x26, 0x1e));
}

QLabel* captionLabel(QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName(QStringLiteral("caption"));
    label->setWordWrap(true);
    TextStyle::apply(*label, TextStyle::Style::caption);
    return label;
}

QString buttonText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

} // namespace kestrin::FormStyle
