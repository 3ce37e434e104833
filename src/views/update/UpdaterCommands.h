#pragma once

#include "app/ui/UpdaterViewModel.h"
#include "platform/UpdateController.h"
#include "views/update/UpdateAvailableWindow.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

namespace kestrin {

class AppCoordinator;

// The check-for-updates menu item and what the update service shows: the
// offer of a newer release, and, for a check the operator asked for, that
// there is none or why the check failed. The item exists only while the
// coordinator holds an updater; it is disabled while the updater cannot
// check and while a movie file is being written. Nothing here waits: the
// windows are not modal. Main thread.
class UpdaterCommands : public QObject {
    Q_OBJECT
public:
    UpdaterCommands(AppCoordinator& coordinator, QMenu& menu, QWidget* window);

    // None when the coordinator holds no updater.
    QAction* checkAction() const { return check_; }
    UpdateAvailableWindow* offerWindow() const { return offer_; }
    QMessageBox* messageBox() const { return message_; }
    const UpdaterViewModel& viewModel() const { return viewModel_; }

private:
    void refreshEnabled();
    void offer(const AppcastItem& item);
    void inform(const QString& title, const QString& text, bool warning);

    AppCoordinator& coordinator_;
    QPointer<QWidget> window_;
    UpdaterViewModel viewModel_;
    QAction* check_ = nullptr;
    QPointer<UpdateAvailableWindow> offer_;
    QPointer<QMessageBox> message_;
};

} // namespace kestrin
