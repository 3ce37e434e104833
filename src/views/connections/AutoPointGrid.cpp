#include "views/connections/AutoPointGrid.h"

#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "views/common/TabularDigits.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrin {

namespace {
constexpr int insetX = 2;
constexpr int insetY = 5;
constexpr int partSpacing = 5;
constexpr int headingSpacing = 2;
constexpr int columnSpacing = 5;
constexpr double radius = 5;
constexpr double border = 2;

QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}
} // namespace

QString autoPointBlockNumber(double value) {
    // The store refuses non-finite points; a dash rather than "nan" should one slip by.
    if (!std::isfinite(value)) return QStringLiteral("—");
    return Double::formattedGroupedInteger(value);
}

AutoPointGrid::AutoPointGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("autoPointGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AutoPointGrid::setBlocks(std::vector<Block> blocks) {
    if (blocks == blocks_) return;
    const bool countChanged = blocks.size() != blocks_.size();
    blocks_ = std::move(blocks);
    if (countChanged) updateGeometry();
    update();
}

void AutoPointGrid::setShowsSystemName(bool shows) {
    if (shows == showsSystemName_) return;
    showsSystemName_ = shows;
    updateGeometry();
    update();
}

void AutoPointGrid::setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass) {
    if (sizeClass == sizeClass_) return;
    sizeClass_ = sizeClass;
    updateGeometry();
    update();
}

bool AutoPointGrid::isSelected(int block) const {
    return block >= 0 && std::size_t(block) < blocks_.size() && selected_ && *selected_ == blocks_[block].address;
}

QFont AutoPointGrid::captionFont() const {
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    return caption;
}

QFont AutoPointGrid::valuesFont() const {
    QFont caption2 = font();
    caption2.setPointSizeF(caption2.pointSizeF() * 0.8);
    return caption2;
}

int AutoPointGrid::columnsFor(int width) const {
    if (sizeClass_ == HorizontalSizeClass::compact) return 2;
    return std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
}

int AutoPointGrid::columnCount() const { return columnsFor(width()); }

int AutoPointGrid::blockHeight() const {
    const int headingLines = showsSystemName_ ? 2 : 1;
    const int heading = headingLines * QFontMetrics(captionFont()).height() + (headingLines - 1) * headingSpacing;
    const int values = 4 * QFontMetrics(valuesFont()).height();
    return insetY + heading + partSpacing + 1 + partSpacing + values + insetY;
}

int AutoPointGrid::heightForWidth(int width) const {
    if (blocks_.empty()) return 0;
    const int columns = columnsFor(width);
    const int rows = int((blocks_.size() + std::size_t(columns) - 1) / std::size_t(columns));
    return rows * blockHeight() + (rows - 1) * spacing;
}

QSize AutoPointGrid::sizeHint() const {
    const int width = std::max(this->width(), minimumColumnWidth);
    return {width, heightForWidth(width)};
}

QSize AutoPointGrid::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 1))}; }

QRect AutoPointGrid::blockRect(int block) const {
    if (block < 0 || std::size_t(block) >= blocks_.size()) return {};
    const int columns = columnCount();
    const int columnWidth = std::max(1, (width() - (columns - 1) * spacing) / columns);
    const int row = block / columns;
    const int column = block % columns;
    const int height = blockHeight();
    return {column * (columnWidth + spacing), row * (height + spacing), columnWidth, height};
}

int AutoPointGrid::blockAt(const QPoint& at) const {
    if (blocks_.empty() || at.x() < 0 || at.y() < 0) return -1;
    const int columns = columnCount();
    const int columnWidth = std::max(1, (width() - (columns - 1) * spacing) / columns);
    const int column = at.x() / (columnWidth + spacing);
    const int row = at.y() / (blockHeight() + spacing);
    if (column >= columns) return -1;
    const int block = row * columns + column;
    if (std::size_t(block) >= blocks_.size() || !blockRect(block).contains(at)) return -1;
    return block;
}

void AutoPointGrid::paintEvent(QPaintEvent* event) {
    if (blocks_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont caption = captionFont();
    const QFont values = valuesFont();
    QFont valuesHeading = values;
    valuesHeading.setBold(true);
    const QFontMetrics captionMetrics(caption);
    const QFontMetrics valuesMetrics(values);
    const QFontMetrics headingMetrics(valuesHeading);
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor quiet = secondary(palette());
    const QString positionHeading = localized("CONNECTION_COMMON_TRACKER_POINT_POSITION_HEADING");
    const QString rotationHeading = localized("CONNECTION_COMMON_TRACKER_POINT_ROTATION_HEADING");

    // Only the rows the exposed area reaches.
    const int columns = columnCount();
    const int rowHeight = blockHeight() + spacing;
    const int firstRow = std::max(0, event->rect().top() / rowHeight);
    const int lastRow = event->rect().bottom() / rowHeight;
    const int first = firstRow * columns;
    const int last = std::min(int(blocks_.size()) - 1, (lastRow + 1) * columns - 1);
    for (int i = first; i <= last; ++i) {
        const Block& block = blocks_[std::size_t(i)];
        const QRect rect = blockRect(i);
        QPainterPath outline;
        const double half = border / 2;
        outline.addRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), radius, radius);
        painter.setPen(QPen(isSelected(i) ? accent : quiet, border));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);

        const QRect inner = rect.adjusted(insetX, insetY, -insetX, -insetY);
        int y = inner.top();
        painter.setPen(text);
        painter.setFont(caption);
        const auto headingLine = [&](const QString& line) {
            const QString shown = captionMetrics.elidedText(line, Qt::ElideRight, inner.width());
            painter.drawText(QRect(inner.left(), y, inner.width(), captionMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                             shown);
            y += captionMetrics.height() + headingSpacing;
        };
        if (showsSystemName_) headingLine(block.systemName);
        headingLine(block.heading);
        y += partSpacing - headingSpacing;
        painter.setPen(QPen(quiet, 1));
        painter.drawLine(inner.left(), y, inner.right(), y);
        y += 1 + partSpacing;

        const int columnWidth = std::max(1, (inner.width() - columnSpacing) / 2);
        const auto column = [&](int left, const QString& heading, const std::array<QString, 3>& numbers) {
            int at = y;
            painter.setFont(valuesHeading);
            painter.setPen(accent);
            painter.drawText(QRect(left, at, columnWidth, headingMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                             headingMetrics.elidedText(heading, Qt::ElideRight, columnWidth));
            at += valuesMetrics.height();
            painter.setFont(values);
            painter.setPen(text);
            // The digits in equal cells, so that a changing value keeps its place.
            for (const auto& number : numbers) {
                TabularDigits::draw(painter, QRectF(left, at, columnWidth, valuesMetrics.height()),
                                    Qt::AlignHCenter | Qt::AlignTop, number, layoutDirection());
                at += valuesMetrics.height();
            }
        };
        column(inner.left(), positionHeading, block.position);
        column(inner.left() + columnWidth + columnSpacing, rotationHeading, block.rotation);
    }
}

void AutoPointGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int block = blockAt(event->position().toPoint());
    pressed_ = block < 0 ? std::nullopt : std::optional(blocks_[std::size_t(block)].address);
}

void AutoPointGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A block acts as a button: released over the block it went down on.
    const auto pressed = std::exchange(pressed_, std::nullopt);
    const int block = blockAt(event->position().toPoint());
    if (!pressed || block < 0 || blocks_[std::size_t(block)].address != *pressed) return;
    setSelectedAddress(isSelected(block) ? std::nullopt : pressed);
}

void AutoPointGrid::setSelectedAddress(std::optional<QString> address) {
    if (address == selected_) return;
    selected_ = std::move(address);
    update();
    Q_EMIT selectionChanged();
}

void AutoPointGrid::contextMenuEvent(QContextMenuEvent* event) {
    const int block = blockAt(event->pos());
    if (block < 0 || !offersWidget_) return;
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("autoPointBlockMenu"));
    auto* create = menu_->addAction(localized("CONNECTION_COMMON_TRACKER_PREVIEW_CREATE_WIDGET_BUTTON_TITLE"));
    create->setObjectName(QStringLiteral("createWidgetAction"));
    // The address is taken now: the grid may be redrawn while the menu is open.
    const QString address = blocks_[std::size_t(block)].address;
    connect(create, &QAction::triggered, this, [this, address] { Q_EMIT createWidgetRequested(address); });
    menu_->popup(event->globalPos());
    event->accept();
}

void AutoPointGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
}

} // namespace kestrin
