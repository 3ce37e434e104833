#pragma once

#include "families/digico/widgets/DiGiCoStripWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/HeaderButtons.h"
#include "views/widgets/common/KeyedEditorSections.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class FormRow;
class FormSection;

class DiGiCoStripWidgetEditorSlots;

// One divider of the slot list, the drop target of a row's drag (the list
// takes the drag events for it): an accent bar shows while a drag of this
// list is over it. Main thread.
class DiGiCoStripWidgetEditorSlotDivider : public QWidget {
    Q_OBJECT
public:
    DiGiCoStripWidgetEditorSlotDivider(int index, DiGiCoStripWidgetEditorSlots& list, QWidget* parent = nullptr);
    int index() const noexcept { return index_; }
    bool isHighlighted() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
    DiGiCoStripWidgetEditorSlots& list_;
};

// One slot's row: the handle, the bus and channel number of a channel slot,
// the remove button. Pressing and moving the row drags its slot. Main thread.
class DiGiCoStripWidgetEditorSlot : public QWidget {
    Q_OBJECT
public:
    DiGiCoStripWidgetEditorSlot(std::shared_ptr<DiGiCoStripWidgetSlot> slot, DiGiCoStripWidgetEditorSlots& list,
                                QWidget* parent = nullptr);
    const std::shared_ptr<DiGiCoStripWidgetSlot>& slot() const noexcept { return slot_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<DiGiCoStripWidgetSlot> slot_;
    DiGiCoStripWidgetEditorSlots& list_;
    std::optional<QPoint> pressedAt_;
};

// The slot list of one strip widget: the two add buttons, then a leading
// divider and one row per slot, each followed by its divider, rebuilt when
// the widget's slots or bus change. It holds the drag state its rows and
// dividers share. Main thread.
class DiGiCoStripWidgetEditorSlots : public QWidget {
    Q_OBJECT
public:
    explicit DiGiCoStripWidgetEditorSlots(std::shared_ptr<DiGiCoStripWidget> widget, QWidget* parent = nullptr);
    // The rows, in slot order, and the dividers, from index -1.
    const std::vector<DiGiCoStripWidgetEditorSlot*>& rows() const { return rows_; }
    const std::vector<DiGiCoStripWidgetEditorSlotDivider*>& dividers() const { return dividers_; }

    const std::optional<int>& dropIndex() const noexcept { return dropIndex_; }
    const std::shared_ptr<DiGiCoStripWidgetSlot>& dragItem() const noexcept { return dragItem_; }
    // A drag of the slot starts: it becomes the dragged item.
    void beginDrag(std::shared_ptr<DiGiCoStripWidgetSlot> slot);
    // beginDrag, then the platform's drag with the slot's drag form.
    void startPlatformDrag(DiGiCoStripWidgetEditorSlot& row);
    DiGiCoStripWidgetSlotDropDelegate dropDelegate(int index);
    // The dividers show the drag state again.
    void dragStateChanged();
    // The divider at that point of the list; null for none.
    DiGiCoStripWidgetEditorSlotDivider* dividerAt(QPoint position) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    // The pointer of a drag is over that divider now (null: none).
    void hover(DiGiCoStripWidgetEditorSlotDivider* divider);

    std::weak_ptr<DiGiCoStripWidget> widget_;
    QVBoxLayout* list_;
    std::vector<DiGiCoStripWidgetEditorSlot*> rows_;
    std::vector<DiGiCoStripWidgetEditorSlotDivider*> dividers_;
    std::optional<int> dropIndex_;
    std::shared_ptr<DiGiCoStripWidgetSlot> dragItem_;
    std::optional<int> hovered_;
    // While the platform's drag runs its own loop, the rows stay: one of
    // them is the source; the list is rebuilt once the drag is over.
    bool dragging_ = false;
    bool rebuildPending_ = false;
};

// The two add buttons of the slot list, in its section's header: a channel
// slot and a blank one, both disabled while the widget holds the most slots
// it takes. Main thread.
class DiGiCoStripWidgetEditorAddButtons : public HeaderButtons {
    Q_OBJECT
public:
    explicit DiGiCoStripWidgetEditorAddButtons(std::shared_ptr<DiGiCoStripWidget> widget, QWidget* parent = nullptr);
    QToolButton* addSlotButton() const { return addSlot_; }
    QToolButton* addBlankButton() const { return addBlank_; }

private:
    void refresh();

    std::weak_ptr<DiGiCoStripWidget> widget_;
    QToolButton* addSlot_;
    QToolButton* addBlank_;
};

// The editor of the selected DiGiCo strip widgets: orientation and bus,
// slot colours, channel label, fader, status drawer and, for one widget,
// its slot list. An edit writes only the edited setting into every widget.
// Main thread.
class DiGiCoStripWidgetEditor : public QWidget {
    Q_OBJECT
public:
    explicit DiGiCoStripWidgetEditor(WidgetEditorProxy<DiGiCoStripWidget> proxy, QWidget* parent = nullptr);

    const std::vector<FormSection*>& sections() const { return form_.sections(); }
    // The row under that label key; null for none.
    FormRow* row(const char* key) const;
    DiGiCoStripWidgetEditorSlots* slotList() const { return slots_; }
    DiGiCoStripWidgetEditorAddButtons* addButtons() const { return addButtons_; }

private:
    WidgetEditorProxy<DiGiCoStripWidget> proxy_;
    KeyedEditorSections form_;
    DiGiCoStripWidgetEditorSlots* slots_ = nullptr;
    DiGiCoStripWidgetEditorAddButtons* addButtons_ = nullptr;
};

} // namespace kestrin
