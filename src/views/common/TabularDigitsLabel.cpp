#include "views/common/TabularDigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// The widest of the ten digits of the character's own script.
qreal digitCell(const QFontMetricsF& metrics, QChar digit) {
    const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
    qreal widest = 0;
    for (char16_t d = 0; d < 10; ++d) widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + d))));
    return widest;
}

struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    bool digits = false;
    qreal naturalX = 0;
};

} // namespace

TabularDigitsLabel::TabularDigitsLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cells() const {
    const QString shown = text();
    std::vector<Cell> result(size_t(shown.size()));
    if (shown.isEmpty()) return result;
    const QFontMetricsF metrics(font());
    // The text's own layout gives the visual order of its runs (a percent
    // sign goes before the number in some languages).
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<Run> runs;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool digit = shown[i].isDigit();
        if (runs.empty() || runs.back().digits != digit) runs.push_back({i, 0, digit, 0});
        ++runs.back().length;
    }
    for (auto& run : runs) {
        const qreal a = line.isValid() ? line.cursorToX(int(run.start)) : 0;
        const qreal b = line.isValid() ? line.cursorToX(int(run.start + run.length)) : 0;
        run.naturalX = std::min(a, b);
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.naturalX < b.naturalX; });
    qreal x = 0;
    for (const auto& run : runs) {
        if (run.digits) {
            // Digits read left to right in every script.
            for (qsizetype i = run.start; i < run.start + run.length; ++i) {
                const qreal width = digitCell(metrics, shown[i]);
                result[size_t(i)] = {x, width};
                x += width;
            }
        } else {
            const qreal width = metrics.horizontalAdvance(shown.mid(run.start, run.length));
            for (qsizetype i = run.start; i < run.start + run.length; ++i) result[size_t(i)] = {x, 0};
            result[size_t(run.start)].width = width;
            x += width;
        }
    }
    return result;
}

qreal TabularDigitsLabel::lineWidth() const {
    qreal width = 0;
    for (const auto& cell : cells()) width = std::max(width, cell.x + cell.width);
    return width;
}

QSize TabularDigitsLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QFontMetricsF metrics(font());
    return {int(std::ceil(lineWidth())) + margins.left() + margins.right(),
            int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize TabularDigitsLabel::minimumSizeHint() const { return sizeHint().expandedTo(minimumSize()); }

void TabularDigitsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = text();
    const qreal width = lineWidth();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    qreal left = box.left();
    if (horizontal & Qt::AlignHCenter) {
        left += (box.width() - width) / 2;
    } else if (horizontal & Qt::AlignRight) {
        left += box.width() - width;
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const auto all = cells();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto& cell = all[size_t(i)];
        if (cell.width <= 0) continue; // drawn with the start of its run
        const QRectF rect(left + cell.x, box.top(), cell.width, box.height());
        if (shown[i].isDigit()) {
            painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString(shown[i]));
        } else {
            qsizetype end = i + 1;
            while (end < shown.size() && !shown[end].isDigit() && all[size_t(end)].width <= 0) ++end;
            painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown.mid(i, end - i));
        }
    }
}

} // namespace kestrin
