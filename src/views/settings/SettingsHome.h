#pragma once

#include "app/ui/SettingsViewAlert.h"
#include "views/settings/SettingsPages.h"

#include <QListWidget>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

class QAction;
class QMessageBox;
class QStackedWidget;

namespace kestrin {

class AppCoordinator;
class SceneViewModel;

// The sidebar of the settings window: one row per page, a badge and the
// page's title, its selection bound both ways to the scene view model's
// sidebar item.
class SettingsRootView : public QListWidget {
    Q_OBJECT
public:
    SettingsRootView(SceneViewModel& scene, QWidget* parent = nullptr);

protected:
    // A click beside the rows, or on the page already shown, keeps that page.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void showSelection();
    SceneViewModel& scene_;
    bool updating_ = false;
};

// The settings window: the sidebar, the chosen page's list and the editor of
// its selection. It owns the Delete command (which only raises the matching
// confirmation), the settings alert, the close shortcut and the report of
// the active display. The selections and a pending alert live in the scene
// view model, so the window reopens where it was left. While a recording is
// starting, running or stopping the editor column takes no input and Delete
// does nothing. Main thread.
class SettingsHome : public QMainWindow {
    Q_OBJECT
public:
    SettingsHome(AppCoordinator& coordinator, SceneViewModel& scene, QWidget* parent = nullptr);
    ~SettingsHome() override;

    SettingsRootView* sidebar() const { return sidebar_; }
    QStackedWidget* contentColumn() const { return content_; }
    QStackedWidget* detailColumn() const { return detail_; }
    // The columns of a page; none for a page that registers nothing.
    const SettingsPageViews& pageViews(SettingsRootItem item) const { return pages_.at(static_cast<std::size_t>(item)); }
    QAction* deleteAction() const { return delete_; }
    QAction* closeAction() const { return close_; }
    // The box shown for the scene view model's alert; none while none is.
    QMessageBox* alertBox() const { return alertBox_; }
    // The box that shows this alert, with its action and cancel buttons.
    static QMessageBox* makeAlertBox(const SettingsViewAlert& alert, QWidget* parent);

    void deleteSelectedItems();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showPage();
    void updateBusy();
    void updateActiveDisplay();
    void presentAlert();
    bool busy() const;

    AppCoordinator& coordinator_;
    SceneViewModel& scene_;
    std::unique_ptr<SettingsContext> context_;
    SettingsRootView* sidebar_;
    QStackedWidget* content_;
    QStackedWidget* detail_;
    std::array<SettingsPageViews, SettingsItems::allRootItems.size()> pages_{};
    QAction* delete_;
    QAction* close_;
    QPointer<QMessageBox> alertBox_;
    // The activation a window has when it is first shown is not reported.
    bool activationSeen_ = false;
};

} // namespace kestrin
