#pragma once

#include "app/AppCoordinator.h"
#include "models/device/Acknowledgements.h"
#include "platform/LicenseFetcher.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kestrin {

// One row of the acknowledgements: an entry with a notice, or whose licence
// the code host gives, opens to show it; one with another web address is a
// button that opens that address; any other is its title alone. Main thread.
class AcknowledgementRow : public QWidget {
    Q_OBJECT
public:
    enum class Form { expandable, link, plain };

    AcknowledgementRow(Acknowledgement entry, LicenseFetcher& fetcher, std::function<void(const QUrl&)> openUrl,
                       QWidget* parent = nullptr);

    Form form() const { return form_; }
    const Acknowledgement& entry() const { return entry_; }
    // The disclosure of an expandable row, the button of a link; none for a
    // plain row.
    QAbstractButton* button() const { return button_; }
    bool isExpanded() const;
    void setExpanded(bool expanded);
    // The notice shown while expanded; none before the first expansion.
    QLabel* notice() const { return notice_; }

private:
    void showNotice();
    void fetchLicense();

    Acknowledgement entry_;
    LicenseFetcher& fetcher_;
    std::function<void(const QUrl&)> openUrl_;
    Form form_;
    QAbstractButton* button_ = nullptr;
    QLabel* notice_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool fetching_ = false;
};

// What the About window opens and asks.
struct AboutWindowServices {
    // The product's web site, where the terms of use are.
    QString webHost = QStringLiteral("kestrinhq.app");
    LicenseFetcher::Hosts codeHosts = LicenseFetcher::Hosts::configured();
    // Opens an address in the desktop's program for it; empty: the
    // desktop's own.
    std::function<bool(const QUrl&)> openUrl;
};

// The About window: the icon and the makers' logo, the application's title,
// the version with its build channel, the copyright, the terms of use on the
// web site, and a page that lists the outside components. Starts on the
// About page. Main thread.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    using Services = AboutWindowServices;

    explicit AboutWindow(AppCoordinator::BuildChannel channel, QWidget* parent = nullptr,
                         const std::vector<Acknowledgement>& entries = Acknowledgements::list(),
                         Services services = Services());

    // "2.1" on release, "2.1 Beta 3 (412)" on beta 3; empty when the build
    // number is missing or not a decimal integer.
    static QString versionText(const std::optional<QString>& shortVersion, const std::optional<QString>& build,
                               AppCoordinator::BuildChannel channel);
    static QString copyrightText(const QDate& today);
    // "https://<host>/macos-eula"; invalid when the host is not one.
    static QUrl termsOfUseURL(const QString& webHost);

    bool showsAcknowledgements() const;
    void showAcknowledgements(bool shown);
    QLabel* titleLabel() const { return title_; }
    QLabel* acknowledgementsHeading() const { return heading_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* copyrightLabel() const { return copyright_; }
    QLabel* logo() const { return logo_; }
    QPushButton* acknowledgementsButton() const { return acknowledgementsButton_; }
    // None when the web host makes no address.
    QPushButton* termsButton() const { return terms_; }
    QPushButton* returnButton() const { return return_; }
    QScrollArea* list() const { return list_; }
    const std::vector<AcknowledgementRow*>& rows() const { return rows_; }

private:
    void open(const QUrl& url);

    Services services_;
    LicenseFetcher fetcher_;
    QStackedWidget* pages_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* copyright_ = nullptr;
    QLabel* logo_ = nullptr;
    QPushButton* acknowledgementsButton_ = nullptr;
    QPushButton* terms_ = nullptr;
    QPushButton* return_ = nullptr;
    QScrollArea* list_ = nullptr;
    std::vector<AcknowledgementRow*> rows_;
};

} // namespace kestrin
