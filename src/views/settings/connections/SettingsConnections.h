#pragma once

#include "app/ui/SettingsItems.h"

#include <QListWidget>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <set>
#include <vector>

class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace kestrin {

class AddConnectionButton;
class AddDiscoveredConnectionButton;
class Connection;
class ConnectionsListItem;
class PortableSettings;
class RecordingModel;
class SceneViewModel;
struct SettingsContext;

// The rows of the connections list. A drag inside the list ends as Qt's
// item views end it: the model moves its rows, or takes the dragged rows'
// data for a drop. Whoever owns the list makes the document follow; the
// list never keeps an order of its own. Drops from elsewhere are refused.
class ConnectionsListView : public QListWidget {
    Q_OBJECT
public:
    explicit ConnectionsListView(QWidget* parent = nullptr);

    // The connection ids of the rows, in row order.
    std::vector<QUuid> rowIds() const;

Q_SIGNALS:
    // Dropped row data asks to move these connections, in row order, before
    // the one with the id before (after the last when it is null).
    void rowsDropped(const std::vector<QUuid>& moving, const QUuid& before);

protected:
    void dropEvent(QDropEvent* event) override;
    // Reads the dropped rows' ids (ids the list does not show are ignored)
    // and asks to move them before the row at index (after the last for -1
    // or the row count). Never inserts: the answer is false.
    bool dropMimeData(int index, const QMimeData* data, Qt::DropAction action) override;
};

// The connections page's list: every connection of the show in the document's
// order (no grouping, no sorting of its own), its multiple selection bound
// both ways to the scene view model, a toolbar (sort by name either way, the
// found devices, the add menu) and a row menu (delete, delete all, delete all
// disabled, duplicate). Deletes only raise the settings window's alert.
// While a recording is starting, running or stopping the toolbar and the row
// menu are disabled. Main thread.
class SettingsConnections : public QWidget {
    Q_OBJECT
public:
    SettingsConnections(SceneViewModel& scene, PortableSettings& document, RecordingModel* recording,
                        QWidget* parent = nullptr);

    ConnectionsListView* list() const { return list_; }
    ConnectionsListItem* rowItem(int row) const;
    QToolButton* sortAscendingButton() const { return sortAscending_; }
    QToolButton* sortDescendingButton() const { return sortDescending_; }
    AddDiscoveredConnectionButton* addDiscoveredButton() const { return addDiscovered_; }
    AddConnectionButton* addButton() const { return add_; }
    // The row menu of one row, as a right click opens it; the caller owns it.
    QMenu* makeRowMenu(int row, QWidget* parent = nullptr);

private:
    void rebuild();
    // The document takes the order (ids it does not hold are skipped, those
    // missing keep their place after the rest); while busy, or when the order
    // is the document's, the rows show the document's order again.
    void applyOrder(const std::vector<QUuid>& order);
    // The document moves the dropped connections (ids it does not hold are
    // skipped) before the one with the id before, or to the end.
    void applyDrop(const std::vector<QUuid>& moving, const QUuid& before);
    void showSelection();
    void updateEnabled();
    bool busy() const;
    // The selection when the row is part of it, else the row alone.
    std::set<QUuid> targetIds(const QUuid& rowId) const;

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<RecordingModel> recording_;
    ConnectionsListView* list_;
    QToolButton* sortAscending_;
    QToolButton* sortDescending_;
    AddDiscoveredConnectionButton* addDiscovered_;
    AddConnectionButton* add_;
    // The running ids of the rows shown, in order.
    std::vector<QUuid> shownRunningIds_;
    bool updating_ = false;
    // A move of the list's rows waits for the end of the drop that made it.
    bool orderPending_ = false;
};

// The editor of one connection, found by id in the document: the form its
// kind registered, the found devices of its family, then its kind's small
// print. Built afresh whenever the connection object under the id changes;
// empty (no title) when the id names no connection. Main thread.
class SettingsConnectionsDetailEditor : public QWidget {
    Q_OBJECT
public:
    SettingsConnectionsDetailEditor(SettingsContext& context, const QUuid& connectionId, QWidget* parent = nullptr);

    const QUuid& connectionId() const { return connectionId_; }
    // The running id of the connection shown; null when none is.
    const QUuid& shownRunningId() const { return shownRunningId_; }
    // The localized title of the kind shown; empty when none is.
    const QString& title() const { return title_; }
    // The kind's form; none for a kind that registers none.
    QWidget* form() const { return form_; }
    // While recording nothing takes input but what a form that locks itself
    // leaves usable.
    void setLocked(bool locked);

Q_SIGNALS:
    void titleChanged();

private:
    void rebuildIfReplaced();
    void build(Connection* connection);
    void applyLock();

    SettingsContext& context_;
    const QUuid connectionId_;
    QUuid shownRunningId_;
    QString title_;
    QWidget* body_ = nullptr;
    QWidget* form_ = nullptr;
    bool locked_ = false;
};

// The detail column of the connections page: the editor of the one selected
// connection, a hint when none is selected, the count when several are; a
// delete and a duplicate button (Ctrl+D) that act on the selection.
class SettingsConnectionsDetail : public QWidget {
    Q_OBJECT
public:
    SettingsConnectionsDetail(SettingsContext& context, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QLabel* noneLabel() const { return none_; }
    QLabel* countLabel() const { return count_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* duplicateButton() const { return duplicate_; }
    // The editor shown; none unless exactly one connection is selected.
    SettingsConnectionsDetailEditor* editor() const { return editor_; }
    QWidget* currentPane() const;

private:
    void showItems();
    void deleteSelected();
    void duplicateSelected();
    std::set<QUuid> liveIds() const;
    bool recording() const;
    void lockWhileRecording();

    SettingsContext& context_;
    std::set<SettingsConnectionsItem> liveItems_;
    QLabel* title_;
    QToolButton* delete_;
    QToolButton* duplicate_;
    QStackedWidget* stack_;
    QLabel* none_;
    QScrollArea* scroll_;
    QLabel* count_;
    SettingsConnectionsDetailEditor* editor_ = nullptr;
};

} // namespace kestrin
