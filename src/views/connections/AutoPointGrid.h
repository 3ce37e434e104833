#pragma once

#include "app/ui/MainInspectorPage.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QMenu;

namespace kestrin {

// The tracked points of a position input as a grid of small blocks: the
// source system's name, the address with the point's name, a divider, then
// position and rotation in two columns, each number whole and grouped in the
// user's locale, its digits in equal cells. A press on a block selects it
// (accent border) or, when it is the selected one, clears the selection; the
// selection is an address, so it outlives the point objects the store
// replaces. A block's context menu offers a widget for its point. Only the
// rows in view are drawn. Texts are drawn as plain text. Main thread.
class AutoPointGrid : public QWidget {
    Q_OBJECT
public:
    struct Block {
        QString address;
        QString systemName; // empty when the source names none
        QString heading;    // the address, then " (name)" when named
        std::array<QString, 3> position;
        std::array<QString, 3> rotation;
        friend bool operator==(const Block&, const Block&) = default;
    };

    static constexpr int minimumColumnWidth = 140;
    static constexpr int spacing = 4;

    explicit AutoPointGrid(QWidget* parent = nullptr);

    void setBlocks(std::vector<Block> blocks);
    const std::vector<Block>& blocks() const noexcept { return blocks_; }
    void setShowsSystemName(bool shows);
    // Compact: two columns; otherwise as many of at least 140 as fit.
    void setHorizontalSizeClass(std::optional<HorizontalSizeClass> sizeClass);
    // Whether the context menu offers a widget.
    void setOffersWidget(bool offers) { offersWidget_ = offers; }

    std::optional<QString> selectedAddress() const { return selected_; }
    void setSelectedAddress(std::optional<QString> address);
    bool isSelected(int block) const;
    int columnCount() const;
    // Where the block lies in the grid; empty past the blocks.
    QRect blockRect(int block) const;
    int blockAt(const QPoint& at) const;
    // The block's context menu, made on request; null without a widget to offer.
    QMenu* contextMenu() const { return menu_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    void createWidgetRequested(const QString& address);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int columnsFor(int width) const;
    int blockHeight() const;
    QFont captionFont() const;
    QFont valuesFont() const;

    std::vector<Block> blocks_;
    bool showsSystemName_ = true;
    bool offersWidget_ = false;
    std::optional<HorizontalSizeClass> sizeClass_;
    std::optional<QString> selected_;
    // The block a left press went down on, until its release.
    std::optional<QString> pressed_;
    QMenu* menu_ = nullptr;
};

// A number of a block: whole, with the user's locale's grouping ("—" when
// not finite).
QString autoPointBlockNumber(double value);

} // namespace kestrin
