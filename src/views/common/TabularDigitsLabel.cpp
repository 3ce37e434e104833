#include "views/common/TabularDigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

TabularDigitsLabel::TabularDigitsLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cells() const { return cellsOf(text()); }

std::vector<TabularDigitsLabel::Cell> TabularDigitsLabel::cellsOf(const QString& shown) const {
    return TabularDigits::cells(shown, font(), layoutDirection());
}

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
        wide.setFontLetterSpacing(TabularDigits::digitCell(metrics, shown[i]) - metrics.horizontalAdvance(shown[i]));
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
    const int width = int(std::ceil(TabularDigits::width(cells())));
    return {width + margins.left() + margins.right(), textHeight(1) + margins.top() + margins.bottom()};
}

QSize TabularDigitsLabel::minimumSizeHint() const {
    if (!wordWrap()) return sizeHint().expandedTo(minimumSize());
    // As narrow as its widest word.
    qreal widest = 0;
    for (const QString& word : linesAt(0, true)) widest = std::max(widest, TabularDigits::width(cellsOf(word)));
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
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect box = contentsRect();
    const QStringList shownLines = lines(box.width());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (shownLines.size() == 1) {
        TabularDigits::draw(painter, box, horizontal | Qt::AlignVCenter, shownLines.front(), layoutDirection());
        return;
    }
    // Lines stand at the line spacing, the block placed by the vertical alignment.
    const QFontMetricsF metrics(font());
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    const qreal block = textHeight(shownLines.size());
    qreal top = box.top();
    if (vertical & Qt::AlignBottom) {
        top += box.height() - block;
    } else if (vertical & Qt::AlignVCenter) {
        top += (box.height() - block) / 2;
    }
    for (const QString& shown : shownLines) {
        TabularDigits::draw(painter, QRectF(box.left(), top, box.width(), metrics.height()), horizontal | Qt::AlignVCenter,
                            shown, layoutDirection());
        top += metrics.lineSpacing();
    }
}

} // namespace kestrin
