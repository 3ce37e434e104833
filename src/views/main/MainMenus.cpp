#include "views/main/MainMenus.h"

#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/AppShortcut.h"
#include "foundation/AppSymbol.h"
#include "foundation/LocalizedStringResource.h"
#include "models/recording/RecordingModel.h"
#include "app/AppLog.h"
#include "views/ViewsTexts.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

#include <optional>

namespace kestrin {

namespace {
QString text(const char* key) {
    return LocalizedStringResource::plain(key).resolved();
}
} // namespace

MainMenus::MainMenus(QMenuBar& menuBar, SettingsDocumentCommands& commands, RecordingModel* recording,
                     Support support, QObject* parent)
    : QObject(parent), recording_(recording), support_(std::move(support)), window_(menuBar.window()) {
    QMenu* file = menuBar.addMenu(text("COMMANDS_MENU_FILE_TITLE"));
    file->setObjectName("fileMenu");
    const auto item = [&](QMenu* menu, const char* name, const char* key, AppShortcut shortcut,
                          std::optional<AppSymbol> symbol) {
        // Drawn in the menu's text colour from the application's own symbols,
        // which fall back to a bundled shape where the theme has none.
        const QIcon icon = symbol ? QIcon(ConnectionStatusStyle::symbol(
                                        *symbol, menu->palette().color(QPalette::WindowText), QSize(16, 16)))
                                  : QIcon();
        auto* action = menu->addAction(icon, text(key));
        action->setObjectName(name);
        AppShortcuts::apply(*action, shortcut);
        // Menus work from every window of the application.
        action->setShortcutContext(Qt::ApplicationShortcut);
        return action;
    };
    new_ = item(file, "newAction", "COMMANDS_MENU_NEW_BUTTON_TITLE", AppShortcut::new_, AppSymbol::commonNew);
    open_ = item(file, "openAction", "COMMANDS_MENU_OPEN_BUTTON_TITLE", AppShortcut::open,
                 AppSymbol::commonOpen);
    file->addSeparator();
    save_ = item(file, "saveAction", "COMMANDS_MENU_SAVE_BUTTON_TITLE", AppShortcut::save,
                 AppSymbol::commonSave);
    saveAs_ = item(file, "saveAsAction", "COMMANDS_MENU_SAVE_AS_BUTTON_TITLE", AppShortcut::saveAs,
                   AppSymbol::commonSaveAs);
    file->addSeparator();
    // Settings and the platform's Quit are plain items, without a symbol.
    settings_ = item(file, "settingsAction", "COMMANDS_MENU_SETTINGS_BUTTON_TITLE", AppShortcut::settings,
                     std::nullopt);
    file->addSeparator();
    quit_ = item(file, "quitAction", "COMMANDS_MENU_QUIT_BUTTON_TITLE", AppShortcut::quit, std::nullopt);
    quit_->setMenuRole(QAction::QuitRole);
    connect(new_, &QAction::triggered, &commands, &SettingsDocumentCommands::newSettings);
    connect(open_, &QAction::triggered, &commands, &SettingsDocumentCommands::openSettings);
    connect(save_, &QAction::triggered, &commands, &SettingsDocumentCommands::saveSettingsFile);
    connect(saveAs_, &QAction::triggered, &commands, &SettingsDocumentCommands::saveSettingsFileAs);

    QMenu* help = menuBar.addMenu(text("COMMANDS_MENU_SUPPORT_BUTTON_TITLE"));
    help->setObjectName("supportMenu");
    exportLogs_ = item(help, "exportLogsAction", "COMMANDS_MENU_EXPORT_LOGS_BUTTON_TITLE", AppShortcut::none, AppSymbol::exportLogs);
    connect(exportLogs_, &QAction::triggered, this, [this] {
        if (support_.openSupportWindow) support_.openSupportWindow();
    });
    // A button for an address that makes a link; otherwise the address
    // itself, as text that does nothing.
    if (supportEmailURL(support_.emailAddress).isValid()) {
        contact_ = item(help, "contactAction", "COMMANDS_MENU_CONTACT_BUTTON_TITLE", AppShortcut::none, AppSymbol::contact);
        const QString address = support_.emailAddress;
        connect(contact_, &QAction::triggered, this, [this, address] {
            const QUrl message = supportEmailMessageURL(address);
            if (message.isValid()) open(message, Texts::mainContactNotOpenedInfo(address).resolved());
        });
    } else {
        // A menu reads "&" as the mark of a shortcut letter.
        auto* address = help->addAction(QString(support_.emailAddress).replace(QLatin1Char('&'), QStringLiteral("&&")));
        address->setObjectName("contactAddressItem");
        address->setEnabled(false);
    }

    // The desktop's Help menu: the product's questions and answers, opened
    // in the browser, with no item when the address does not hold; the
    // application's About and update items follow (its owner adds them).
    helpMenu_ = menuBar.addMenu(text("COMMANDS_MENU_HELP_TITLE"));
    helpMenu_->setObjectName("helpMenu");
    const QUrl faq = helpURL(support_.webHost);
    if (faq.isValid()) {
        QMenu* helpMenu = helpMenu_;
        help_ = helpMenu->addAction(QIcon(ConnectionStatusStyle::symbol(
                                        AppSymbol::help, helpMenu->palette().color(QPalette::WindowText), QSize(16, 16))),
                                    text("COMMANDS_MENU_EXTERNAL_HELP_BUTTON_TITLE"));
        help_->setObjectName("helpAction");
        connect(help_, &QAction::triggered, this,
                [this, faq] { open(faq, Texts::mainHelpNotOpenedInfo(faq.toString()).resolved()); });
    }

    if (recording_) connect(recording_, &RecordingModel::recordButtonStateChanged, this, &MainMenus::updateEnabled);
    updateEnabled();
}

namespace {
// "mailto:" and the address with every character a mailto address may not
// hold bare percent-encoded: "?", "&", "=" and "/" among them, so the text
// stays one address and cannot add a header or a recipient.
std::optional<QByteArray> mailto(const QString& address) {
    if (address.isEmpty() || !QStringView(address).isValidUtf16()) return std::nullopt;
    return "mailto:" + QUrl::toPercentEncoding(address, "!$'()*+,;:@");
}

QUrl strictURL(const QByteArray& encoded) {
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}
} // namespace

QUrl MainMenus::supportEmailURL(const QString& address) {
    const auto link = mailto(address);
    return link ? strictURL(*link) : QUrl();
}

QUrl MainMenus::supportEmailMessageURL(const QString& address) {
    const auto link = mailto(address);
    return link ? strictURL(*link + "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Kestrin Support Request")))
                : QUrl();
}

QUrl MainMenus::helpURL(const QString& webHost) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(webHost, QUrl::StrictMode);
    url.setPath(QStringLiteral("/kestrin-faq"));
    if (webHost.isEmpty() || url.host().isEmpty() || !url.isValid()) return {};
    return url;
}

void MainMenus::open(const QUrl& url, const QString& whenNotOpened) {
    const bool opened = support_.openUrl ? support_.openUrl(url) : QDesktopServices::openUrl(url);
    if (opened) return;
    Log::linkNotOpened(url.toString().toStdString());
    auto* box = new QMessageBox(QMessageBox::Information, text("COMMON_APP_TITLE"), whenNotOpened, QMessageBox::Ok,
                                window_);
    box->setObjectName("linkNotOpenedAlert");
    box->setTextFormat(Qt::PlainText);
    // The address can be copied into a browser by hand.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainMenus::updateEnabled() {
    const bool busy = recording_ && recording_->recordButtonState() != RecordButtonState::stopped;
    for (QAction* action : {new_, open_, save_, saveAs_}) action->setEnabled(!busy);
    exportLogs_->setEnabled(!busy && bool(support_.openSupportWindow));
}

} // namespace kestrin
