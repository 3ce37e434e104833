#pragma once

#include "app/AppCoordinator.h"
#include "models/device/Acknowledgements.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kestrin {

// The About window: the icon, the application's title, the version with its
// build channel and the copyright, and a page that lists the outside
// components with each one's notice. Starts on the About page. Main thread.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindow(AppCoordinator::BuildChannel channel, QWidget* parent = nullptr,
                         const std::vector<Acknowledgement>& entries = Acknowledgements::list());

    // "2.1" on release, "2.1 Beta 3 (412)" on beta 3; empty when the build
    // number is missing or not a decimal integer.
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build,
                               AppCoordinator::BuildChannel channel);
    static QString copyrightText(const QDate& today);

    bool showsAcknowledgements() const;
    void showAcknowledgements(bool shown);
    QLabel* versionLabel() const { return version_; }
    QLabel* copyrightLabel() const { return copyright_; }
    QPushButton* acknowledgementsButton() const { return acknowledgementsButton_; }
    QPushButton* returnButton() const { return return_; }
    QListWidget* list() const { return list_; }
    // The notice of the entry chosen in the list.
    QPlainTextEdit* notice() const { return notice_; }

private:
    void showEntry(int row);

    std::vector<Acknowledgement> entries_;
    QStackedWidget* pages_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    QPushButton* acknowledgementsButton_ = nullptr;
    QPushButton* return_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* notice_ = nullptr;
};

} // namespace kestrin
