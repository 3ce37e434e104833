#pragma once

#include "foundation/LocalizedStringResource.h"
#include "platform/Appcast.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrin {

// What the update controller asks of the application, synchronously, on the
// main thread.
class UpdateControllerDelegate {
public:
    enum class CheckKind { userInitiated, background, information };
    enum class Choice { skip, install, dismiss };
    // A check the application does not allow now; the description is shown
    // to the operator for a check they asked for.
    struct Refusal {
        int code = 0;
        QString description;
    };

    virtual ~UpdateControllerDelegate() = default;
    virtual std::optional<Refusal> mayPerformUpdateCheck(CheckKind kind) = 0;
    // The feed of the selected channel; none when there is none.
    virtual std::optional<QUrl> feedURL() = 0;
    // Feed channels whose items may be offered besides the default one.
    virtual QStringList allowedChannels() { return {}; }
    virtual void userMadeChoice(Choice choice, const AppcastItem& item) = 0;
    // Whether a found update's download may open in the browser unasked now
    // (not in the middle of a recording).
    virtual bool mayOpenDownloadNow() { return true; }
    // How the running version is shown beside an offered one.
    virtual QString runningDisplayVersion() = 0;
};

// Our own software-update service: reads the appcast feed the delegate names
// over HTTP(S), offers the newest release above the running build, and
// schedules background checks from its own stored switches (automatic
// checks, interval, automatic downloads), kept in a small file of its own.
// Nothing it fetches is ever run or installed: an accepted update's address
// is handed to the browser, and with automatic downloads on, so is that of
// an update a background check finds (once per version; later checks offer
// it as usual). A feed that is malformed, larger than the limit, redirects
// without end or is slower than the deadline ends the check with an error.
// Main thread.
class UpdateController : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxFeedBytes = 4 * 1024 * 1024;
        // The whole check, from the request to the last byte.
        std::chrono::milliseconds deadline{8000};
        int maxRedirects = 5;
    };

    enum class Error { noFeed, refused, network, timeout, tooLarge, redirects, status, malformed };
    struct Failure {
        Error error = Error::network;
        // Outside text (the network stack's, the parser's), plain.
        QString detail;
        // What the operator reads.
        LocalizedStringResource description() const;
    };

    // stateFile: where the switches are kept; runningVersion: the build
    // compared with the feed's.
    UpdateController(UpdateControllerDelegate& delegate, std::filesystem::path stateFile, QString runningVersion,
                     QObject* parent = nullptr);
    ~UpdateController() override;

    static std::filesystem::path defaultStateFile();

    void setLimits(const Limits& limits) { limits_ = limits; }
    // Opens an accepted update's address; the desktop's browser by default.
    void setOpenURL(std::function<bool(const QUrl&)> open) { openURL_ = std::move(open); }

    // Reads the stored switches and schedules the first background check.
    // False, with the reason, when the running build is unknown.
    bool start(QString* error = nullptr);
    bool started() const { return started_; }

    // ---- Checks ----
    void checkForUpdates();
    void checkForUpdatesInBackground();
    void checkForUpdateInformation();
    // Started and no check running.
    bool canCheckForUpdates() const { return started_ && !reply_; }
    bool checking() const { return reply_ != nullptr; }
    // The feed of the last check that reached the network; none before.
    std::optional<QUrl> feedURL() const { return lastFeedURL_; }
    // The newest update the last check found, none when none.
    const std::optional<AppcastItem>& offeredUpdate() const { return offered_; }

    // The operator's answer to an offered update: skip remembers the version
    // (background checks no longer offer it), install opens its address.
    void reply(UpdateControllerDelegate::Choice choice, const AppcastItem& item);

    // ---- Stored switches ----
    bool automaticallyChecksForUpdates() const { return automaticChecks_; }
    void setAutomaticallyChecksForUpdates(bool value);
    // Seconds; 0 checks never by itself.
    int updateCheckInterval() const { return interval_; }
    void setUpdateCheckInterval(int seconds);
    bool automaticallyDownloadsUpdates() const { return automaticDownloads_; }
    void setAutomaticallyDownloadsUpdates(bool value);
    QString skippedVersion() const { return skippedVersion_; }
    // When the next background check is due; none when none is.
    std::optional<std::chrono::milliseconds> nextBackgroundCheckIn() const;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyDownloadsUpdatesChanged(bool value);
    // A user or background check found the update (userInitiated: the
    // operator asked).
    void updateFound(const kestrin::AppcastItem& item, bool userInitiated);
    void updateNotFound(bool userInitiated);
    // A probe for update information ended; nothing is shown for it.
    void informationFound(bool updateAvailable);
    void checkFailed(const kestrin::UpdateController::Failure& failure, bool userInitiated);

private:
    void check(UpdateControllerDelegate::CheckKind kind);
    void finished(UpdateControllerDelegate::CheckKind kind);
    void fail(UpdateControllerDelegate::CheckKind kind, Failure failure);
    void endReply();
    void load();
    void store();
    void schedule();
    // Opens a secure download address; false when it has none or it did not open.
    bool handToBrowser(const AppcastItem& item);

    UpdateControllerDelegate& delegate_;
    std::filesystem::path stateFile_;
    QString runningVersion_;
    Limits limits_;
    std::function<bool(const QUrl&)> openURL_;
    QNetworkAccessManager* network_ = nullptr;
    // The check in flight; cleared as it ends.
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QTimer scheduler_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    bool started_ = false;
    // The update settings' start values: checks weekly, downloads nothing.
    bool automaticChecks_ = true;
    int interval_ = 604800;
    bool automaticDownloads_ = false;
    QString skippedVersion_;
    // The last version whose download a background check handed over.
    QString downloadedVersion_;
    std::optional<QDateTime> lastCheck_;
    std::optional<QUrl> lastFeedURL_;
    std::optional<AppcastItem> offered_;
};

} // namespace kestrin
