#pragma once

#include "app/ui/SettingsItems.h"

#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <set>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace kestrin {

class AddWidgetButton;
class Composition;
class PortableSettings;
class RecordingModel;
class SceneViewModel;
class Widget;

// A widget row: a green bar while enabled (grey while not), the name and
// under it the subtitle, each on one line.
class WidgetsListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The widgets of the active composition in list order, any number
// selected (the selection is the scene view model's), reordered by
// dragging, with the row commands in a context menu. Main thread.
class SettingsWidgetsList : public QListWidget {
    Q_OBJECT
public:
    enum Role { idRole = Qt::UserRole, subtitleRole, enabledRole, runningIdRole };

    SettingsWidgetsList(SceneViewModel& scene, PortableSettings& settings, RecordingModel* recording,
                        QWidget* parent = nullptr);

    // The ids a row command acts on: the selection when the clicked row is
    // in it, else the clicked row alone.
    std::set<QUuid> actedOnIds(const QUuid& clicked) const;
    void confirmDelete(const QUuid& clicked);
    void duplicate(const QUuid& clicked);
    void duplicate(const QUuid& clicked, Composition& into);
    // The row menu of a widget, as the context menu shows it.
    QMenu* makeRowMenu(const QUuid& clicked, QWidget* parent);
    bool busy() const;

    // The ids of the listed widgets, in order.
    std::vector<QUuid> listedIds() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void showSelection();

    SceneViewModel& scene_;
    PortableSettings& settings_;
    QPointer<RecordingModel> recording_;
    std::vector<QMetaObject::Connection> links_;
    bool updating_ = false;
    bool rebuildPending_ = false;
};

// The widgets page's content column: its title and toolbar (layout mode,
// sorting, adding a widget) over the list. Main thread.
class SettingsWidgets : public QWidget {
    Q_OBJECT
public:
    SettingsWidgets(SceneViewModel& scene, PortableSettings& settings, RecordingModel* recording,
                    QWidget* parent = nullptr);

    SettingsWidgetsList* list() const { return list_; }
    QToolButton* layoutModeButton() const { return layoutMode_; }
    QToolButton* sortAscendingButton() const { return sortAscending_; }
    QToolButton* sortDescendingButton() const { return sortDescending_; }
    AddWidgetButton* addWidgetButton() const { return addWidget_; }
    // Where the composition picker goes, after the layout-mode toggle.
    QHBoxLayout* toolbar() const { return toolbar_; }

private:
    void redrawToolbar();

    SceneViewModel& scene_;
    PortableSettings& settings_;
    QPointer<RecordingModel> recording_;
    QHBoxLayout* toolbar_;
    QLabel* title_;
    QToolButton* layoutMode_;
    QToolButton* sortAscending_;
    QToolButton* sortDescending_;
    AddWidgetButton* addWidget_;
    SettingsWidgetsList* list_;
};

} // namespace kestrin
