#pragma once

#include "views/main/MainMenus.h"

#include <QMainWindow>
#include <QPointer>

#include <QMessageBox>

namespace kestrin {

class AppCoordinator;
class MainView;
class SceneViewModel;
class SettingsDocumentCommands;
class SettingsHome;

// The main window: the main view, the menus, the coordinator's alert, the
// navigation state restored when it first shows and saved when the
// application goes to the background, and the preview marked as the active
// display while the window is active. It can be neither closed nor
// minimised; the Quit command ends the application. Main thread.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppCoordinator& coordinator, SceneViewModel& scene, SettingsDocumentCommands& commands,
               MainMenus::Support support = {}, QWidget* parent = nullptr);

    MainView* mainView() const { return mainView_; }
    // Kestrin's own icon, for every window of the application.
    static QIcon applicationIcon();
    MainMenus* menus() const { return menus_; }
    // The alert shown for the coordinator's alert; none while none is.
    QMessageBox* alertBox() const { return alertBox_; }
    // The settings window while it is open; made afresh at each opening.
    SettingsHome* settingsWindow() const;
    void openSettingsWindow();
    // The support window, made afresh at each opening so its analysis is new.
    QWidget* supportWindow() const { return supportWindow_; }
    void openSupportWindow();
    QWidget* aboutWindow() const { return aboutWindow_; }
    QAction* aboutAction() const { return about_; }
    // The View menu's item that shows or hides the inspector.
    QAction* inspectorAction() const { return inspectorAction_; }
    void openAboutWindow();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Shown while an opened document is unpacked, once that takes a moment.

private:
    void presentAlert();
    void installInspectorCommand();

    AppCoordinator& coordinator_;
    SceneViewModel& scene_;
    MainView* mainView_ = nullptr;
    MainMenus* menus_ = nullptr;
    QPointer<QMessageBox> alertBox_;
    QPointer<SettingsHome> settingsWindow_;
    QPointer<QWidget> supportWindow_;
    // The product's web site and the opener of links, for the About window.
    QString webHost_;
    std::function<bool(const QUrl&)> openUrl_;
    QPointer<QWidget> aboutWindow_;
    QAction* about_ = nullptr;
    QAction* inspectorAction_ = nullptr;
    SettingsDocumentCommands& commands_;
    bool restored_ = false;
};

} // namespace kestrin
