#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace kestrin {

class RecordingModel;
class SettingsDocumentCommands;

// The File menu's document items (New, Open, Save, Save As), Settings and Quit, and the Support
// menu (Export Logs, Contact). Everything that opens, replaces or writes the
// settings document, and the log export, is disabled while a recording is
// starting, running or stopping. Main thread.
class MainMenus : public QObject {
    Q_OBJECT
public:
    struct Support {
        // Opens the support window; none leaves Export Logs disabled.
        std::function<void()> openSupportWindow;
        // The support e-mail address (a setting); empty when none is set.
        QString emailAddress;
    };

    MainMenus(QMenuBar& menuBar, SettingsDocumentCommands& commands, RecordingModel* recording, Support support,
              QObject* parent = nullptr);

    QAction* newAction() const { return new_; }
    QAction* openAction() const { return open_; }
    QAction* saveAction() const { return save_; }
    QAction* saveAsAction() const { return saveAs_; }
    // Opens the settings window; whoever owns the window connects it.
    QAction* settingsAction() const { return settings_; }
    // The platform's Quit item at the foot of the File menu; its owner
    // connects it to the quit rules.
    QAction* quitAction() const { return quit_; }
    QAction* exportLogsAction() const { return exportLogs_; }
    QAction* contactAction() const { return contact_; }

    // The "mailto:" link for the address with the subject; invalid when the
    // address is not a plain e-mail address.
    static QUrl supportEmailURL(const QString& address);

private:
    void updateEnabled();

    RecordingModel* recording_;
    Support support_;
    QAction* new_ = nullptr;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* exportLogs_ = nullptr;
    QAction* contact_ = nullptr;
};

} // namespace kestrin
