#include "views/forms/FormRowLayout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kestrin {
namespace {

bool shown(const QLayoutItem* item) { return item && !item->isEmpty(); }

int heightAt(QLayoutItem* item, int width) {
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}

} // namespace

FormRowLayout::FormRowLayout(QWidget* parent) : QLayout(parent) {}

FormRowLayout::~FormRowLayout() {
    for (auto* item : items()) delete item;
}

void FormRowLayout::setLabel(QWidget* label, Qt::Alignment alignment) {
    delete label_;
    addChildWidget(label);
    label_ = new QWidgetItem(label);
    // The label fills its column, so that a wrapping label breaks at the
    // column's width; its own alignment places the text.
    label_->setAlignment(alignment & ~Qt::AlignHorizontal_Mask);
    invalidate();
}

void FormRowLayout::setContent(QWidget* content) {
    delete content_;
    content_ = nullptr;
    if (content) {
        addChildWidget(content);
        content_ = new QWidgetItem(content);
    }
    invalidate();
}

void FormRowLayout::addWidget(QWidget* widget, int row, int column, int, int columnSpan, Qt::Alignment alignment) {
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    const Line line{item, row, column == 1 && columnSpan == 1};
    const auto at = std::upper_bound(lines_.begin(), lines_.end(), row,
                                     [](int r, const Line& other) { return r < other.row; });
    lines_.insert(at, line);
    invalidate();
}

void FormRowLayout::setLabelColumnWidth(int width) {
    if (labelColumnWidth_ == width) return;
    labelColumnWidth_ = width;
    invalidate();
}

int FormRowLayout::naturalLabelWidth() const {
    if (!shown(label_)) return 0;
    auto* text = qobject_cast<QLabel*>(label_->widget());
    if (!text || text->text().isEmpty()) return label_->sizeHint().width();
    // On one line, however the label would wrap on its own.
    const QMargins margins = text->contentsMargins();
    const int lines = text->fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text->text()).width();
    return lines + 1 + margins.left() + margins.right() + 2 * text->margin() + std::max(0, text->indent());
}

void FormRowLayout::setHorizontalSpacing(int spacing) {
    horizontalSpacing_ = spacing;
    invalidate();
}

void FormRowLayout::setVerticalSpacing(int spacing) {
    verticalSpacing_ = spacing;
    invalidate();
}

void FormRowLayout::addItem(QLayoutItem* item) {
    lines_.push_back({item, lines_.empty() ? 1 : lines_.back().row + 1, false});
    invalidate();
}

std::vector<QLayoutItem*> FormRowLayout::items() const {
    std::vector<QLayoutItem*> all;
    if (label_) all.push_back(label_);
    if (content_) all.push_back(content_);
    for (const auto& line : lines_) all.push_back(line.item);
    return all;
}

int FormRowLayout::count() const { return int(items().size()); }

QLayoutItem* FormRowLayout::itemAt(int index) const {
    const auto all = items();
    return index >= 0 && index < int(all.size()) ? all[std::size_t(index)] : nullptr;
}

QLayoutItem* FormRowLayout::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    if (!item) return nullptr;
    if (item == label_) label_ = nullptr;
    else if (item == content_) content_ = nullptr;
    else std::erase_if(lines_, [item](const Line& line) { return line.item == item; });
    invalidate();
    return item;
}

Qt::Orientations FormRowLayout::expandingDirections() const {
    Qt::Orientations directions;
    for (auto* item : items()) {
        if (shown(item)) directions |= item->expandingDirections();
    }
    return directions;
}

int FormRowLayout::labelWidth() const {
    return shown(label_) ? std::max(naturalLabelWidth(), labelColumnWidth_) : 0;
}

int FormRowLayout::narrowestLabelWidth() const {
    return shown(label_) ? std::min(labelWidth(), label_->minimumSize().width()) : 0;
}

int FormRowLayout::gap() const { return labelWidth() > 0 ? horizontalSpacing_ : 0; }

int FormRowLayout::narrowestGap() const { return std::min(gap(), 6); }

int FormRowLayout::contentMinimumWidth() const {
    int second = shown(content_) ? content_->minimumSize().width() : 0;
    for (const auto& line : lines_) {
        if (line.underContent && shown(line.item)) second = std::max(second, line.item->minimumSize().width());
    }
    return second;
}

int FormRowLayout::arrange(const QRect& area, bool place) const {
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    const auto put = [&](QLayoutItem* item, const QRect& cell) {
        if (place) item->setGeometry(QStyle::visualRect(direction, area, cell));
    };
    // The label gives up what the content needs, down to its longest word,
    // and then the gap between them down to its least.
    int first = labelWidth();
    int between = gap();
    if (shown(content_) && first > 0) {
        first = std::clamp(area.width() - between - contentMinimumWidth(), narrowestLabelWidth(), first);
        between = std::clamp(area.width() - first - contentMinimumWidth(), narrowestGap(), between);
    }
    int contentLeft = area.x() + first + between;
    int contentWidth = std::max(0, area.right() + 1 - contentLeft);
    if (shown(content_)) {
        // Content that cannot grow stands at the trailing edge, the label's
        // column taking the rest.
        int widest = content_->maximumSize().width();
        for (const auto& line : lines_) {
            if (line.underContent && shown(line.item)) widest = std::max(widest, line.item->maximumSize().width());
        }
        if (widest < contentWidth && !(content_->alignment() & Qt::AlignHorizontal_Mask)) {
            contentLeft += contentWidth - widest;
            contentWidth = widest;
        }
    }
    int y = area.y();
    bool any = false;
    const auto next = [&](int height) {
        if (any) y += verticalSpacing_;
        any = true;
        const int top = y;
        y += height;
        return top;
    };
    const int labelHeight = shown(label_) ? heightAt(label_, first) : 0;
    const int contentHeight = shown(content_) ? heightAt(content_, contentWidth) : 0;
    if (shown(label_) || shown(content_)) {
        const int height = std::max(labelHeight, contentHeight);
        const int top = next(height);
        if (shown(label_)) put(label_, QRect(area.x(), top, shown(content_) ? first : area.width(), height));
        if (shown(content_)) put(content_, QRect(contentLeft, top, contentWidth, height));
    }
    for (const auto& line : lines_) {
        if (!shown(line.item)) continue;
        const bool under = line.underContent;
        const int left = under ? contentLeft : area.x();
        const int width = under ? contentWidth : area.width();
        const int height = heightAt(line.item, width);
        put(line.item, QRect(left, next(height), width, height));
    }
    return y - area.y();
}

int FormRowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const QRect area(0, 0, std::max(0, width - margins.left() - margins.right()), 0);
    return arrange(area, false) + margins.top() + margins.bottom();
}

QSize FormRowLayout::minimumSize() const {
    int width = shown(content_) ? narrowestLabelWidth() + narrowestGap() + contentMinimumWidth() : labelWidth();
    for (const auto& line : lines_) {
        if (!line.underContent && shown(line.item)) width = std::max(width, line.item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // The height side by side: where the row is narrower, its parent asks
    // for the height at that width.
    return QSize(width, heightForWidth(std::max(width, sizeHint().width())));
}

QSize FormRowLayout::sizeHint() const {
    int second = shown(content_) ? content_->sizeHint().width() : 0;
    int across = 0;
    for (const auto& line : lines_) {
        if (!shown(line.item)) continue;
        if (line.underContent) second = std::max(second, line.item->sizeHint().width());
        else across = std::max(across, line.item->sizeHint().width());
    }
    const QMargins margins = contentsMargins();
    const int width = std::max(labelWidth() + (second > 0 ? gap() + second : 0), across) +
                      margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

void FormRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

} // namespace kestrin
