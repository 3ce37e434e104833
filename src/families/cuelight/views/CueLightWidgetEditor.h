#pragma once

#include "families/cuelight/widgets/CueLightWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/KeyedEditorSections.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class FormRow;
class FormSection;
class MultiColorPicker;

// A thin drop target between the rows of the group list: lit while a
// fitting item is dragged over it; a drop moves the dragged item here.
class CueLightWidgetEditorSlotDivider : public QFrame {
    Q_OBJECT
public:
    CueLightWidgetEditorSlotDivider(CueLightDropIndex index, CueLightDragState& state, QWidget* parent = nullptr);
    const CueLightDropIndex& index() const { return index_; }
    CueLightWidgetSlotDropDelegate delegate() const { return {index_, *state_}; }
    bool isHighlighted() const { return delegate().isHighlighted(); }
    // The divider ends a drop: the list is rebuilt after it.
    void refreshHighlight();

Q_SIGNALS:
    void dropped();
    void highlightChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CueLightDropIndex index_;
    CueLightDragState* state_;
};

// A row of the group list that starts a drag of its item: a rounded plate,
// a slot's a step darker than the group it sits in.
class CueLightWidgetEditorRow : public QFrame {
    Q_OBJECT
public:
    CueLightWidgetEditorRow(std::shared_ptr<CueLightWidgetSlot> item, CueLightDragState& state,
                            QWidget* parent = nullptr);
    const std::shared_ptr<CueLightWidgetSlot>& item() const { return item_; }
    // What a drag start does before the system drag runs.
    void beginDrag();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<CueLightWidgetSlot> item_;
    CueLightDragState* state_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

// The items of one cue-light widget: a row per group or blank with the
// group's slot rows inside it, dividers between the rows for reordering
// by drag and drop, and each row's own edits written straight into its
// item. Rebuilt when the structure changes. Main thread.
class CueLightWidgetEditorGroups : public QWidget {
    Q_OBJECT
public:
    explicit CueLightWidgetEditorGroups(std::shared_ptr<CueLightWidget> widget, QWidget* parent = nullptr);

    CueLightDragState& dragState() { return state_; }
    const std::vector<CueLightWidgetEditorSlotDivider*>& dividers() const { return dividers_; }
    const std::vector<CueLightWidgetEditorRow*>& rows() const { return rows_; }
    // The divider of that position; null for none.
    CueLightWidgetEditorSlotDivider* divider(CueLightDropIndex index) const;

private:
    void rebuild();
    QWidget* makeSlotRow(const std::shared_ptr<CueLightWidgetSlot>& slot, CueLightWidget& widget);
    CueLightWidgetEditorSlotDivider* makeDivider(CueLightDropIndex index, QVBoxLayout* into);

    std::weak_ptr<CueLightWidget> widget_;
    CueLightDragState state_;
    QVBoxLayout* list_;
    std::vector<QWidget*> built_;
    std::vector<CueLightWidgetEditorSlotDivider*> dividers_;
    std::vector<CueLightWidgetEditorRow*> rows_;
};

// The editor of the selected cue-light widgets: orientation; how group
// headers and slots are drawn; and, for one widget, its groups and slots
// with the add-group and add-blank buttons. An edit writes only the edited
// setting into every widget. Main thread.
class CueLightWidgetEditor : public QWidget {
    Q_OBJECT
public:
    explicit CueLightWidgetEditor(WidgetEditorProxy<CueLightWidget> proxy, QWidget* parent = nullptr);

    const std::vector<FormSection*>& sections() const { return form_.sections(); }
    // The row under that key; null for none. The group positions offered
    // are "groupPosition" (top, bottom) or "groupPositionVertical".
    FormRow* row(const char* key) const;
    CueLightWidgetEditorGroups* groupList() const { return groups_; }
    QToolButton* addGroupButton() const { return addGroup_; }
    QToolButton* addBlankButton() const { return addBlank_; }

private:
    void rebuildPositionRow();

    WidgetEditorProxy<CueLightWidget> proxy_;
    KeyedEditorSections form_;
    FormSection* groupsSection_ = nullptr;
    // The positions of a horizontal grid, and of a vertical one; one is shown.
    FormRow* positionRow_ = nullptr;
    FormRow* verticalPositionRow_ = nullptr;
    CueLightWidget::Orientation offeredFor_ = CueLightWidget::Orientation::horizontal;
    CueLightWidgetEditorGroups* groups_ = nullptr;
    QToolButton* addGroup_ = nullptr;
    QToolButton* addBlank_ = nullptr;
};

} // namespace kestrin
