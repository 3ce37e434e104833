#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class QMenu;
class QMenuBar;
class QUrl;

namespace kestrin {

class RecordingModel;
class SettingsDocumentCommands;

// The File menu's document items (New, Open, Save, Save As), Settings and
// Quit, the Support menu (Export Logs, Contact) and the Help menu with its
// link to the product's questions and answers. Everything that opens,
// replaces or writes the settings document, and the log export, is disabled
// while a recording is starting, running or stopping. Main thread.
class MainMenus : public QObject {
    Q_OBJECT
public:
    struct Support {
        // Opens the support window; none leaves Export Logs disabled.
        std::function<void()> openSupportWindow;
        // The support e-mail address (a setting): the maker's support, unless
        // another is set.
        QString emailAddress = QStringLiteral("support@kestrinhq.app");
        // The host of the product's web site, where the help page is.
        QString webHost = QStringLiteral("kestrinhq.app");
        // Opens a link in the desktop's program for it; false when none
        // opened it. Empty: the desktop's own.
        std::function<bool(const QUrl&)> openUrl;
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
    // None when the support address makes no link; the menu then shows the
    // address as plain text.
    QAction* contactAction() const { return contact_; }
    // The Help menu's link to the product's questions and answers; none
    // when the web host makes no address.
    QAction* helpAction() const { return help_; }
    // The Help menu, there whether or not it holds the link.
    QMenu* helpMenu() const { return helpMenu_; }

    // The "mailto:" link of the address, whatever text it is, percent-encoded;
    // invalid only for no address or one that cannot be encoded.
    static QUrl supportEmailURL(const QString& address);
    // The same link with the subject "Kestrin Support Request": what Contact opens.
    static QUrl supportEmailMessageURL(const QString& address);
    // "https://<host>/kestrin-faq"; invalid when the host is not one.
    static QUrl helpURL(const QString& webHost);

private:
    void updateEnabled();
    // Opens the link, or says where it leads when nothing opened it.
    void open(const QUrl& url, const QString& whenNotOpened);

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
    QAction* help_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QWidget* window_ = nullptr;
};

} // namespace kestrin
