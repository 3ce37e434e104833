#include "views/common/TabularDigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>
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

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cells() const { return cellsOf(text()); }

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cellsOf(const QString& shown) const {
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

namespace {
qreal widthOf(const std::vector<TabularDigitsLabel::Cell>& cells) {
    qreal width = 0;
    for (const auto& cell : cells) width = std::max(width, cell.x + cell.width);
    return width;
}
} // namespace

QStringList TabularDigitsLabel::lines(qreal width) const { return linesAt(width, false); }

QStringList TabularDigitsLabel::linesAt(qreal width, bool wordsOnly) const {
    const QString shown = text();
    if (!wordWrap()) return {shown};
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(wordsOnly ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Each digit spaced out to its cell, so that a line breaks where the
    // drawn text ends.
    const QFontMetricsF metrics(font());
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!shown[i].isDigit()) continue;
        QTextCharFormat wide;
        wide.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        wide.setFontLetterSpacing(digitCell(metrics, shown[i]) - metrics.horizontalAdvance(shown[i]));
        formats.append({int(i), 1, wide});
    }
    layout.setFormats(formats);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = shown.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        result.append(part);
    }
    layout.endLayout();
    if (result.isEmpty()) result.append(QString());
    return result;
}

int TabularDigitsLabel::textHeight(qsizetype lineCount) const {
    const QFontMetricsF metrics(font());
    return int(std::ceil(metrics.height() + qreal(std::max<qsizetype>(lineCount, 1) - 1) * metrics.lineSpacing()));
}

QSize TabularDigitsLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(widthOf(cells())));
    return {width + margins.left() + margins.right(), textHeight(1) + margins.top() + margins.bottom()};
}

QSize TabularDigitsLabel::minimumSizeHint() const {
    if (!wordWrap()) return sizeHint().expandedTo(minimumSize());
    // As narrow as its widest word.
    qreal widest = 0;
    for (const QString& word : linesAt(0, true)) widest = std::max(widest, widthOf(cellsOf(word)));
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(widest)) + margins.left() + margins.right(),
                 textHeight(1) + margins.top() + margins.bottom())
        .expandedTo(minimumSize());
}

bool TabularDigitsLabel::hasHeightForWidth() const { return wordWrap(); }

int TabularDigitsLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    if (!wordWrap()) return sizeHint().height();
    const qreal inner = std::max(0, width - margins.left() - margins.right());
    return textHeight(linesAt(inner, false).size()) + margins.top() + margins.bottom();
}

void TabularDigitsLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    const QStringList shownLines = lines(box.width());
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    const Qt::Alignment horizontal = aligned & Qt::AlignHorizontal_Mask;
    const QFontMetricsF metrics(font());
    // One line fills the box's height, centred; lines stand at the line
    // spacing, the block placed by the vertical alignment.
    const bool single = shownLines.size() == 1;
    const qreal lineHeight = single ? box.height() : metrics.lineSpacing();
    qreal top = box.top();
    if (!single) {
        const qreal block = textHeight(shownLines.size());
        if (aligned & Qt::AlignBottom) {
            top += box.height() - block;
        } else if (aligned & Qt::AlignVCenter) {
            top += (box.height() - block) / 2;
        }
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    for (const QString& shown : shownLines) {
        const auto all = cellsOf(shown);
        const qreal width = widthOf(all);
        qreal left = box.left();
        if (horizontal & Qt::AlignHCenter) {
            left += (box.width() - width) / 2;
        } else if (horizontal & Qt::AlignRight) {
            left += box.width() - width;
        }
        const qreal height = single ? lineHeight : metrics.height();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const auto& cell = all[size_t(i)];
            if (cell.width <= 0) continue; // drawn with the start of its run
            const QRectF rect(left + cell.x, top, cell.width, height);
            if (shown[i].isDigit()) {
                painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, QString(shown[i]));
            } else {
                qsizetype end = i + 1;
                while (end < shown.size() && !shown[end].isDigit() && all[size_t(end)].width <= 0) ++end;
                painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown.mid(i, end - i));
            }
        }
        top += lineHeight;
    }
}

} // namespace kestrin
