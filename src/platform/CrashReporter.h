#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QNetworkAccessManager;

namespace kestrin {

// Our own crash reporter. install() sets handlers for the fatal signals on an
// alternate stack; a handler writes one report file (the signal, the release
// name, the trail of recent happenings and a backtrace) with
// async-signal-safe calls only, then lets the signal end the process as it
// would have. The next start finds the report with takePendingReport(),
// which also moves it aside so it is found once.
namespace crashreporter {

// The pending report's file name in the report folder.
inline constexpr const char* pendingReportName = "pending.crash";

// Installs once per process; a later call only changes nothing. The folder is
// created here, since the handler cannot. False when a handler or the
// alternate stack could not be set. With a running application it also
// starts the automatic trail: windows shown and hidden, buttons pressed,
// shortcuts, the application's and the screens' changes (never network
// requests).
bool install(const std::filesystem::path& reportDirectory, const std::string& releaseName);

// The trail of recent happenings a report carries: the newest
// breadcrumbTrailLength, oldest first, each "time [category] message" with
// the time in UTC. Any thread; never from a signal handler.
inline constexpr std::size_t breadcrumbTrailLength = 100;
void leaveBreadcrumb(std::string_view category, std::string_view message);
// Starts the automatic trail on the running application; once. install() calls it.
void startAutomaticBreadcrumbs();

struct Breadcrumb {
    QString timestamp;
    QString category;
    QString message;
};
// The trail a report holds, oldest first.
std::vector<Breadcrumb> breadcrumbsOf(const QByteArray& reportText);
// True once install() succeeded.
bool isInstalled();

struct PendingReport {
    // The event the report and any feedback are filed under: 32 hex digits.
    QString eventId;
    QByteArray text;
    // Where the report was moved to.
    std::filesystem::path storedPath;
};

// The start of a kept report's file name: the support bundle takes the
// reports whose names begin with it.
inline constexpr const char* storedReportPrefix = "Kestrin-";

// The report the previous run left, if any. It is renamed to
// "Kestrin-<eventId>.crash" in the same folder; none when there is none or
// it cannot be read.
std::optional<PendingReport> takePendingReport(const std::filesystem::path& reportDirectory);

// The report file a handler writes for a signal, composed by the same code
// the handler runs (for tests; writes nothing to disk).
std::string composeReportForTest(int signal, const std::string& releaseName);

} // namespace crashreporter

// Sends crash events and operator feedback to the crash-reporting endpoint by
// HTTP POST with a JSON body. An empty endpoint sends nothing. Main thread;
// an answer due after this object is gone is dropped.
class CrashReportSender : public QObject {
    Q_OBJECT
public:
    explicit CrashReportSender(QString endpoint, QObject* parent = nullptr);
    ~CrashReportSender() override;

    const QString& endpoint() const { return endpoint_; }
    bool isEnabled() const { return !endpoint_.isEmpty(); }

    struct Feedback {
        QString eventId;
        QString name;
        QString email;
        QString comments;
    };

    // Each returns false when nothing was sent (no endpoint, or not an
    // http/https address). done gets the HTTP status, 0 on a transport error.
    bool sendEvent(const crashreporter::PendingReport& report, const QString& releaseName,
                   std::function<void(int status)> done = {});
    bool sendFeedback(const Feedback& feedback, std::function<void(int status)> done = {});

    // The bodies sent, for tests.
    static QJsonObject eventBody(const crashreporter::PendingReport& report, const QString& releaseName);
    static QJsonObject feedbackBody(const Feedback& feedback);

private:
    bool post(const QJsonObject& body, std::function<void(int)> done);

    QString endpoint_;
    QNetworkAccessManager* network_ = nullptr;
};

} // namespace kestrin
