#pragma once

#include "app/ui/SettingsItems.h"
#include "models/layout/composition/Composition.h"

#include <QListWidget>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <set>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kestrin {

class AddCompositionButton;
class CaptionedRow;
class Composition;
class CompositionActionsJumpButton;
class CompositionResolutionView;
class FormRow;
class MultiTextField;
class PortableSettings;
class RecordingModel;
class SceneViewModel;
class StepperRow;

// The list of the document's compositions, in document order, its multiple
// selection bound both ways to the scene view model. Rows dragged to another
// place reorder the document (also while recording).
class SettingsCompositionsList : public QListWidget {
    Q_OBJECT
public:
    SettingsCompositionsList(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    // The composition of a row; none outside the list.
    QUuid idAt(int row) const;
    int rowOf(const QUuid& id) const;

    static constexpr const char* mimeType = "application/x-kestrin-composition-ids";

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    void showSelection();

    SceneViewModel& scene_;
    PortableSettings& document_;
    bool updating_ = false;
};

// The compositions page's list column: sort and add in its tool bar, the
// list, and each row's menu of commands. While a recording is busy the menu
// and the tool bar take no input. Deleting only raises the confirmation.
class SettingsCompositions : public QWidget {
    Q_OBJECT
public:
    SettingsCompositions(SceneViewModel& scene, PortableSettings& document, RecordingModel* recording,
                         QWidget* parent = nullptr);

    SettingsCompositionsList* list() const { return list_; }
    QAction* sortAscendingAction() const { return sortAscending_; }
    QAction* sortDescendingAction() const { return sortDescending_; }
    AddCompositionButton* addButton() const { return add_; }
    // The menu of a row, built as a secondary click on it would show it.
    QMenu* makeContextMenu(int row);

private:
    bool busy() const;
    void updateBusy();

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<RecordingModel> recording_;
    SettingsCompositionsList* list_;
    QAction* sortAscending_;
    QAction* sortDescending_;
    AddCompositionButton* add_;
};

// The editor of one composition: name, default of its size, active, the
// sizing section and the OSC number with its uniqueness check. Writes
// straight into the composition; saving follows from it. Main thread.
class SettingsCompositionsDetailEditor : public QWidget {
    Q_OBJECT
public:
    SettingsCompositionsDetailEditor(SceneViewModel& scene, PortableSettings& document, Composition& composition,
                                     std::vector<std::int64_t> compositionOscIds, QWidget* parent = nullptr);

    Composition* composition() const { return composition_; }
    void setCompositionOscIds(std::vector<std::int64_t> ids);

    QLineEdit* nameField() const;
    CaptionedRow* defaultRow() const { return defaultRow_; }
    QPushButton* makeDefaultButton() const { return makeDefault_; }
    QLabel* defaultSymbol() const { return defaultSymbol_; }
    FormRow* activeRow() const { return activeRow_; }
    QPushButton* activateButton() const { return activate_; }
    QLabel* activeSymbol() const { return activeSymbol_; }
    CompositionResolutionView* resolutionView() const { return resolution_; }
    StepperRow* oscIdRow() const { return oscId_; }
    QPushButton* actionsJumpButton() const { return jump_; }

protected:
    // The actions settings announce no change: read them again when shown.
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    SceneViewModel& scene_;
    PortableSettings& document_;
    QPointer<Composition> composition_;
    std::vector<std::int64_t> oscIds_;
    MultiTextField* name_;
    CaptionedRow* defaultRow_;
    QLabel* defaultSymbol_;
    QPushButton* makeDefault_;
    FormRow* activeRow_;
    QLabel* activeSymbol_;
    QPushButton* activate_;
    CompositionResolutionView* resolution_;
    StepperRow* oscId_;
    CompositionActionsJumpButton* jumpRow_;
    QPushButton* jump_;
};

// The detail column of the compositions page: a note for none or several
// selected, else the editor of the one selected composition (made afresh for
// each composition shown), under the Activate, Delete and Duplicate buttons.
class SettingsCompositionsDetail : public QWidget {
    Q_OBJECT
public:
    // While the recording's record button is not at stopped the editor takes
    // no input; the toolbar group stays usable.
    SettingsCompositionsDetail(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr,
                               RecordingModel* recording = nullptr);

    // None while the pane shows no editor.
    SettingsCompositionsDetailEditor* editor() const { return editor_; }
    QLabel* note() const { return note_; }
    QToolButton* activateButton() const { return activate_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* duplicateButton() const { return duplicate_; }

    void activateSelected();
    void deleteSelected();
    void duplicateSelected();

private:
    void showItems();
    void updateButtons();
    std::vector<std::int64_t> oscIds() const;
    void followOscIds();

    SceneViewModel& scene_;
    PortableSettings& document_;
    QToolButton* activate_;
    QToolButton* delete_;
    QToolButton* duplicate_;
    void lockWhileRecording();

    QPointer<RecordingModel> recording_;
    QWidget* form_;
    QStackedWidget* stack_;
    QLabel* note_;
    QWidget* empty_;
    QWidget* editorPage_;
    QPointer<SettingsCompositionsDetailEditor> editor_;
    std::vector<QPointer<Composition>> followed_;
};

} // namespace kestrin
