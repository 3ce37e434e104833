#include "views/update/UpdaterCommands.h"

#include "app/AppCoordinator.h"
#include "models/recording/RecordingModel.h"
#include "models/recording/RecordingViewModel.h"
#include "models/settings/UpdaterModel.h"
#include "views/update/UpdateAvailableWindow.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace kestrin {

namespace {
QString text(const char* key) { return LocalizedStringResource::plain(key).resolved(); }
} // namespace

UpdaterCommands::UpdaterCommands(AppCoordinator& coordinator, QMenu& menu, QWidget* window)
    : QObject(window), coordinator_(coordinator), window_(window) {
    auto* model = coordinator_.updaterModel();
    UpdateController* controller = model ? model->controller() : nullptr;
    if (!controller) return;
    check_ = menu.addAction(text("COMMANDS_MENU_CHECK_FOR_UPDATES_BUTTON_TITLE"));
    check_->setObjectName("checkForUpdatesAction");
    check_->setMenuRole(QAction::ApplicationSpecificRole);
    viewModel_.follow(*controller);
    connect(&viewModel_, &UpdaterViewModel::canCheckForUpdatesChanged, this, &UpdaterCommands::refreshEnabled);
    if (auto* recording = coordinator_.recordingModel()) {
        connect(&recording->view(), &RecordingViewModel::recordingChanged, this, &UpdaterCommands::refreshEnabled);
    }
    connect(check_, &QAction::triggered, this, [this] {
        if (auto* m = coordinator_.updaterModel()) m->checkForUpdates();
    });

    connect(controller, &UpdateController::updateFound, this,
            [this](const AppcastItem& item, bool) { offer(item); });
    connect(controller, &UpdateController::updateNotFound, this, [this](bool userInitiated) {
        if (!userInitiated) return;
        const LocalizedStringResource message{"UPDATER_UP_TO_DATE_MESSAGE", QStringLiteral("%@"),
                                              {coordinator_.displayVersion()}};
        inform(text("UPDATER_UP_TO_DATE_TITLE"), message.resolved(), false);
    });
    connect(controller, &UpdateController::checkFailed, this,
            [this](const UpdateController::Failure& failure, bool userInitiated) {
                // A background check's failure is only logged.
                if (userInitiated) inform(text("UPDATER_CHECK_FAILED_TITLE"), failure.description().resolved(), true);
            });
    refreshEnabled();
}

void UpdaterCommands::refreshEnabled() {
    if (!check_) return;
    // Off while a movie file is being written.
    const auto* recording = coordinator_.recordingModel();
    const bool writing = recording && recording->view().recording();
    check_->setEnabled(viewModel_.canCheckForUpdates() && !writing);
}

void UpdaterCommands::offer(const AppcastItem& item) {
    // One offer at a time; a newer answer replaces the one shown.
    if (offer_) {
        offer_->disconnect(this);
        offer_->deleteLater();
    }
    auto* model = coordinator_.updaterModel();
    const QString running = model ? model->runningDisplayVersion() : coordinator_.displayVersion();
    offer_ = new UpdateAvailableWindow(item, running, window_);
    offer_->setAttribute(Qt::WA_DeleteOnClose);
    connect(offer_, &UpdateAvailableWindow::chosen, this, [this, item](UpdateAvailableWindow::Choice choice) {
        auto* m = coordinator_.updaterModel();
        if (m && m->controller()) m->controller()->reply(choice, item);
    });
    offer_->show();
    offer_->raise();
}

void UpdaterCommands::inform(const QString& title, const QString& message, bool warning) {
    if (message_) message_->deleteLater();
    message_ = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title, message,
                               QMessageBox::Ok, window_);
    message_->setObjectName("updaterMessage");
    // Texts may carry a network error's words.
    message_->setTextFormat(Qt::PlainText);
    message_->setAttribute(Qt::WA_DeleteOnClose);
    message_->setWindowModality(Qt::NonModal);
    message_->show();
}

} // namespace kestrin
