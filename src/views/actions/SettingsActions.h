#pragma once

#include "app/ui/SettingsItems.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <set>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

class AddActionButton;
class NetworkModel;
class PortableSettings;
class RecordingModel;
class SceneViewModel;
struct SettingsContext;

// The actions page's list: the OSC, MIDI and timecode rows, then the actions
// sources of the show under their header; its selection bound both ways to
// the scene view model. A toolbar sorts the sources and adds one; a source's
// menu deletes, deletes all, deletes the disabled ones and duplicates. While
// recording the toolbar and the menu are disabled. Main thread.
class SettingsActions : public QWidget {
    Q_OBJECT
public:
    SettingsActions(SceneViewModel& scene, PortableSettings& document, RecordingModel* recordingModel,
                    QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    AddActionButton* addButton() const { return add_; }
    QToolButton* sortAscendingButton() const { return sortAscending_; }
    QToolButton* sortDescendingButton() const { return sortDescending_; }
    // The row of a source; none when it is not listed.
    QListWidgetItem* row(const QUuid& id) const;
    // The entries of the row menu of the source's row (what a right click shows).
    std::unique_ptr<QMenu> rowMenu(const QUuid& id);

    // The targets of a menu command on the row: the whole selection when the
    // row is selected, else the row alone.
    std::set<QUuid> menuTargets(const QUuid& clicked) const;

private:
    void rebuild();
    int firstSourceRow() const;
    void showSelection();
    void updateBusy();
    bool recording() const;

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<RecordingModel> recordingModel_;
    QListWidget* list_;
    AddActionButton* add_;
    QToolButton* sortAscending_;
    QToolButton* sortDescending_;
    bool updating_ = false;
};

// The detail column of the actions page: the editor of the one selected
// entry, a hint for none, a count for several; a toolbar deletes and
// duplicates the selected sources. Main thread.
class SettingsActionsDetail : public QWidget {
    Q_OBJECT
public:
    SettingsActionsDetail(SceneViewModel& scene, PortableSettings& document, NetworkModel* networkModel,
                          QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    // The editor shown now, or the hint/count label.
    QWidget* currentEditor() const { return editor_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* duplicateButton() const { return duplicate_; }
    void deleteSelected();
    void duplicateSelected();

private:
    void showItems();
    void setEditor(QWidget* editor, const QString& title);

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<NetworkModel> networkModel_;
    QLabel* title_;
    QToolButton* delete_;
    QToolButton* duplicate_;
    QVBoxLayout* body_;
    QPointer<QWidget> editor_;
    // What the editor shows: the selection and the running id of the source.
    std::set<SettingsActionsItem> shownItems_;
    QUuid shownRunningId_;
    bool shown_ = false;
};

} // namespace kestrin
