#include "views/main/MainWindow.h"

#include "views/composition/CompositionCommandActions.h"

#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/device/DeviceSettings.h"
#include "models/network/Connection.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/SettingsLog.h"
#include "views/ViewsTexts.h"
#include "views/main/MainView.h"
#include "views/settings/SettingsHome.h"
#include "views/support/SupportHome.h"
#include "views/about/AboutWindow.h"
#include "views/update/UpdaterCommands.h"
#include "views/common/WindowPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

namespace kestrin {

namespace {
QString text(const char* key) {
    return LocalizedStringResource::plain(key).resolved();
}
} // namespace

QIcon MainWindow::applicationIcon() {
    // The installed theme's icon when there is one, else the one built in.
    return QIcon::fromTheme(QStringLiteral("kestrin"), QIcon(QStringLiteral(":/icons/kestrin.svg")));
}

MainWindow::MainWindow(AppCoordinator& coordinator, SceneViewModel& scene, SettingsDocumentCommands& commands,
                       MainMenus::Support support, QWidget* parent)
    : QMainWindow(parent), coordinator_(coordinator), scene_(scene), commands_(commands) {
    setObjectName("main");
    setWindowTitle(text("COMMON_APP_TITLE"));
    mainView_ = new MainView(coordinator_, scene_, this);
    setCentralWidget(mainView_);
    if (!support.openSupportWindow) support.openSupportWindow = [this] { openSupportWindow(); };
    webHost_ = support.webHost;
    openUrl_ = support.openUrl;
    menus_ = new MainMenus(*menuBar(), commands, coordinator_.recordingModel(), std::move(support), this);
    installCompositionMenus(*menuBar(), *mainView_->arrangeActions(), *mainView_->layoutModeAction(),
                            coordinator_.recordingModel());
    installInspectorCommand();
    // Help comes last, where desktops put it, with the application's About
    // and, while the coordinator holds an updater, the update check after it.
    QMenu* help = menus_->helpMenu();
    menuBar()->removeAction(help->menuAction());
    menuBar()->addMenu(help);
    if (!help->isEmpty()) help->addSeparator();
    about_ = help->addAction(text("COMMANDS_MENU_ABOUT_BUTTON_TITLE"));
    about_->setObjectName("aboutAction");
    about_->setMenuRole(QAction::AboutRole);
    connect(about_, &QAction::triggered, this, &MainWindow::openAboutWindow);
    new UpdaterCommands(coordinator_, *help, this);
    // The platform's Quit is a termination request: at once when nothing
    // runs, the quit alert while a recording runs.
    connect(menus_->quitAction(), &QAction::triggered, &coordinator_, &AppCoordinator::requestTermination);
    setWindowIcon(applicationIcon());
    // Neither closed nor minimised: the show runs behind it. Quitting is the
    // Quit command's.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    // As large as its content asks, moved within the screen it opens on.
    WindowPlacement::place(*this, sizeHint());
    connect(menus_->settingsAction(), &QAction::triggered, this, &MainWindow::openSettingsWindow);
    connect(mainView_, &MainView::settingsRequested, this, &MainWindow::openSettingsWindow);

    connect(&coordinator_, &AppCoordinator::alertChanged, this, &MainWindow::presentAlert);
    // Going to the background keeps the layout for the next launch; another
    // window in front, or none of ours active, does not.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) scene_.saveNavigationState();
    });
    presentAlert();
}

void MainWindow::installInspectorCommand() {
    // The desktop's usual View menu item for the inspector pane, beside the
    // toolbar's button: both turn the same flag.
    QMenu* view = menuBar()->addMenu(text("COMMANDS_MENU_VIEW_TITLE"));
    view->setObjectName("viewMenu");
    inspectorAction_ = view->addAction(QString());
    inspectorAction_->setObjectName("inspectorAction");
    inspectorAction_->setShortcutContext(Qt::ApplicationShortcut);
    const auto refresh = [this] {
        inspectorAction_->setText(text(scene_.isMainViewInspectorPresented() ? "COMMANDS_MENU_HIDE_INSPECTOR_BUTTON_TITLE"
                                                                             : "COMMANDS_MENU_SHOW_INSPECTOR_BUTTON_TITLE"));
    };
    connect(inspectorAction_, &QAction::triggered, this,
            [this] { scene_.setIsMainViewInspectorPresented(!scene_.isMainViewInspectorPresented()); });
    connect(&scene_, &SceneViewModel::isMainViewInspectorPresentedChanged, this, refresh);
    refresh();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (restored_) return;
    restored_ = true;
    // The launch report of the show, the launch event, then the layout.
    if (const auto* settings = coordinator_.portableSettings()) {
        std::vector<ConnectionKind> kinds;
        for (const auto& entry : settings->connections()) {
            if (entry.connection) kinds.push_back(entry.connection->kind());
        }
        Log::settingsLoaded(settings->recording().showName.toStdString(), kinds);
    }
    postEvent(AppEventSeverity::info, AppEventCategory::system,
              LocalizedStringResource::plain("EVENT_MESSAGE_SYSTEM_LAUNCH"));
    scene_.restoreNavigationState();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays while the application runs, also when the desktop
    // closes it by a key of its own.
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        if (coordinator_.activeDisplay() != AppCoordinator::Display::preview) {
            coordinator_.setActiveDisplay(AppCoordinator::Display::preview);
        }
    } else if (coordinator_.activeDisplay() == AppCoordinator::Display::preview) {
        coordinator_.setActiveDisplay(std::nullopt);
    }
}

SettingsHome* MainWindow::settingsWindow() const { return settingsWindow_.data(); }

void MainWindow::openSettingsWindow() {
    // Made at each opening and gone when closed; its page, selections and
    // pending alert live in the scene model and come back with it.
    if (!settingsWindow_) {
        auto* window = new SettingsHome(coordinator_, scene_, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        settingsWindow_ = window;
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
}

void MainWindow::openSupportWindow() {
    if (!supportWindow_) {
        auto* window = new SupportHome(coordinator_, commands_.picker(), this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        supportWindow_ = window;
    }
    supportWindow_->show();
    supportWindow_->raise();
    supportWindow_->activateWindow();
}

void MainWindow::openAboutWindow() {
    // A new window starts on the About page.
    if (!aboutWindow_) {
        AboutWindow::Services services;
        services.webHost = webHost_;
        services.openUrl = openUrl_;
        auto* window = new AboutWindow(coordinator_.buildChannel(), this, Acknowledgements::list(), std::move(services));
        window->setAttribute(Qt::WA_DeleteOnClose);
        aboutWindow_ = window;
    }
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

void MainWindow::presentAlert() {
    const auto& alert = coordinator_.alert();
    if (!alert) {
        if (alertBox_) alertBox_->deleteLater();
        alertBox_ = nullptr;
        return;
    }
    // The box acts on the alert it shows, kept by value.
    const AppCoordinator::AlertType shown = *alert;
    if (alertBox_) alertBox_->deleteLater();
    auto* box = new QMessageBox(this);
    alertBox_ = box;
    box->setObjectName("mainAlert");
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* primary = nullptr;
    QPushButton* cancel = nullptr;
    using Kind = AppCoordinator::AlertType::Kind;
    switch (shown.kind) {
    case Kind::general:
        box->setIcon(QMessageBox::Warning);
        box->setText(shown.title.resolved());
        box->setInformativeText(shown.message.resolved());
        primary = box->addButton(text("COMMON_OK_BUTTON_TITLE"), QMessageBox::AcceptRole);
        break;
    case Kind::newSettings:
    case Kind::openSettings:
        box->setIcon(QMessageBox::Warning);
        box->setText(text("COMMON_UNSAVED_SETTINGS_ALERT_TITLE"));
        box->setInformativeText(text("COMMON_UNSAVED_SETTINGS_ALERT_MESSAGE"));
        primary = box->addButton(text("COMMON_CONTINUE_BUTTON_TITLE"), QMessageBox::DestructiveRole);
        cancel = box->addButton(text("COMMON_CANCEL_BUTTON_TITLE"), QMessageBox::RejectRole);
        break;
    case Kind::quit:
        box->setIcon(QMessageBox::Warning);
        box->setText(text("COMMON_QUIT_RECORDING_ACTIVE_ALERT_TITLE"));
        box->setInformativeText(text("COMMON_QUIT_RECORDING_ACTIVE_ALERT_MESSAGE"));
        primary = box->addButton(text("COMMON_QUIT_RECORDING_ACTIVE_BUTTON_TITLE"), QMessageBox::DestructiveRole);
        cancel = box->addButton(text("COMMON_CANCEL_BUTTON_TITLE"), QMessageBox::RejectRole);
        break;
    }
    // The first button is the default one (Return); Escape is Cancel where
    // there is one.
    primary->setObjectName("alertPrimaryButton");
    box->setDefaultButton(primary);
    if (cancel) cancel->setObjectName("alertCancelButton");
    box->setEscapeButton(cancel ? cancel : primary);
    connect(box, &QMessageBox::finished, this, [this, box, primary, shown] {
        const bool confirmed = box->clickedButton() == primary;
        if (alertBox_ == box) alertBox_ = nullptr;
        box->deleteLater();
        // Any button closes the alert.
        if (coordinator_.alert() == shown) coordinator_.setAlert(std::nullopt);
        AppCoordinator* coordinator = &coordinator_;
        switch (shown.kind) {
        case Kind::general:
            break;
        case Kind::newSettings:
            if (confirmed) coordinator->newSettingsFile(true);
            break;
        case Kind::openSettings:
            if (confirmed) {
                postToMain(coordinator, [coordinator] { coordinator->openSettingsFile(true); });
            } else {
                coordinator->setOpenUrl(std::nullopt);
            }
            break;
        case Kind::quit:
            if (confirmed) postToMain(coordinator, [coordinator] { coordinator->quit(); });
            break;
        }
    });
    box->open();
}

} // namespace kestrin
