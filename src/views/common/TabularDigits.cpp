#include "views/common/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace kestrin::TabularDigits {

qreal digitCell(const QFontMetricsF& metrics, QChar digit) {
    const char16_t zero = char16_t(digit.unicode() - digit.digitValue());
    qreal widest = 0;
    for (char16_t d = 0; d < 10; ++d) widest = std::max(widest, metrics.horizontalAdvance(QChar(char16_t(zero + d))));
    return widest;
}

namespace {

struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    bool digits = false;
    qreal naturalX = 0;
};

} // namespace

std::vector<Cell> cells(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    std::vector<Cell> result(size_t(text.size()));
    if (text.isEmpty()) return result;
    const QFontMetricsF metrics(font);
    // The text's own layout gives the visual order of its runs (a percent
    // sign goes before the number in some languages).
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<Run> runs;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digit = text[i].isDigit();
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
                const qreal cell = digitCell(metrics, text[i]);
                result[size_t(i)] = {x, cell};
                x += cell;
            }
        } else {
            const qreal runWidth = metrics.horizontalAdvance(text.mid(run.start, run.length));
            for (qsizetype i = run.start; i < run.start + run.length; ++i) result[size_t(i)] = {x, 0};
            result[size_t(run.start)].width = runWidth;
            x += runWidth;
        }
    }
    return result;
}

qreal width(const std::vector<Cell>& cells) {
    qreal widest = 0;
    for (const auto& cell : cells) widest = std::max(widest, cell.x + cell.width);
    return widest;
}

void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
          Qt::LayoutDirection direction) {
    QString shown = text;
    auto all = cells(shown, painter.font(), direction);
    // Cut at its end, one character at a time, until the line and its ellipsis fit.
    if (width(all) > box.width() && !shown.isEmpty()) {
        const QString ellipsis(QChar(0x2026));
        do {
            shown.chop(1);
            all = cells(shown + ellipsis, painter.font(), direction);
        } while (!shown.isEmpty() && width(all) > box.width());
        shown += ellipsis;
    }
    const qreal lineWidth = width(all);
    const Qt::Alignment horizontal = QStyle::visualAlignment(direction, alignment) & Qt::AlignHorizontal_Mask;
    qreal left = box.left();
    if (horizontal & Qt::AlignHCenter) {
        left += (box.width() - lineWidth) / 2;
    } else if (horizontal & Qt::AlignRight) {
        left += box.width() - lineWidth;
    }
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto& cell = all[size_t(i)];
        if (cell.width <= 0) continue; // drawn with the start of its run
        const QRectF rect(left + cell.x, box.top(), cell.width, box.height());
        const int flags = int(Qt::AlignHCenter | (vertical ? vertical : Qt::AlignVCenter) | Qt::TextSingleLine);
        if (shown[i].isDigit()) {
            painter.drawText(rect, flags, QString(shown[i]));
        } else {
            qsizetype end = i + 1;
            while (end < shown.size() && !shown[end].isDigit() && all[size_t(end)].width <= 0) ++end;
            painter.drawText(rect, flags, shown.mid(i, end - i));
        }
    }
}

} // namespace kestrin::TabularDigits
