#include "platform/UpdateController.h"

#include "foundation/Log.h"
#include "foundation/StoredFile.h"
#include "foundation/SupportRoot.h"

#include <fmt/format.h>

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace kestrin {

namespace {

using CheckKind = UpdateControllerDelegate::CheckKind;

bool isUser(CheckKind kind) { return kind == CheckKind::userInitiated; }

const char* kindWord(CheckKind kind) {
    switch (kind) {
    case CheckKind::userInitiated: return "user";
    case CheckKind::background: return "background";
    case CheckKind::information: return "information";
    }
    return "";
}

LocalizedStringResource withDetail(const char* key, const QString& detail) {
    return LocalizedStringResource{key, QStringLiteral("%@"), {detail}};
}

// A refused background check comes back this much later.
constexpr std::chrono::hours refusedRetry{1};
// The first background check of a run waits for the launch to settle.
constexpr std::chrono::minutes launchDelay{2};

} // namespace

LocalizedStringResource UpdateController::Failure::description() const {
    switch (error) {
    case Error::noFeed: return LocalizedStringResource::plain("UPDATER_ERROR_NO_FEED");
    case Error::refused: return withDetail("UPDATER_ERROR_REFUSED", detail);
    case Error::network: return withDetail("UPDATER_ERROR_NETWORK", detail);
    case Error::timeout: return LocalizedStringResource::plain("UPDATER_ERROR_TIMEOUT");
    case Error::tooLarge: return LocalizedStringResource::plain("UPDATER_ERROR_TOO_LARGE");
    case Error::redirects: return LocalizedStringResource::plain("UPDATER_ERROR_REDIRECTS");
    case Error::status: return withDetail("UPDATER_ERROR_STATUS", detail);
    case Error::malformed: return withDetail("UPDATER_ERROR_MALFORMED", detail);
    }
    return {};
}

UpdateController::UpdateController(UpdateControllerDelegate& delegate, std::filesystem::path stateFile,
                                   QString runningVersion, QObject* parent)
    : QObject(parent), delegate_(delegate), stateFile_(std::move(stateFile)),
      runningVersion_(std::move(runningVersion).trimmed()),
      openURL_([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      network_(new QNetworkAccessManager(this)) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (!reply_) return;
        timedOut_ = true;
        reply_->abort();
    });
    scheduler_.setSingleShot(true);
    connect(&scheduler_, &QTimer::timeout, this, &UpdateController::checkForUpdatesInBackground);
}

UpdateController::~UpdateController() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

std::filesystem::path UpdateController::defaultStateFile() {
    return supportRootDirectory() / "Device" / "Updater.json";
}

bool UpdateController::start(QString* error) {
    if (started_) return true;
    if (runningVersion_.isEmpty()) {
        if (error) *error = QStringLiteral("The running build carries no version to compare with.");
        return false;
    }
    load();
    started_ = true;
    Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
    schedule();
    return true;
}

// ---- Stored switches ----

void UpdateController::load() {
    std::error_code exists;
    if (!std::filesystem::exists(stateFile_, exists)) return;
    try {
        const auto json = storedfile::readJson(stateFile_, {64 * 1024, 8, 64, 256});
        automaticChecks_ = stored::toBool(stored::require(json, "automaticChecks"), "automaticChecks");
        interval_ = static_cast<int>(
            stored::toInteger(stored::require(json, "checkInterval"), "checkInterval", 0, 366 * 86400));
        automaticDownloads_ = stored::toBool(stored::require(json, "automaticDownloads"), "automaticDownloads");
        if (const auto* value = stored::find(json, "skippedVersion")) {
            skippedVersion_ = QString::fromStdString(stored::toString(*value, "skippedVersion"));
        }
        if (const auto* value = stored::find(json, "downloadedVersion")) {
            downloadedVersion_ = QString::fromStdString(stored::toString(*value, "downloadedVersion"));
        }
        if (const auto* value = stored::find(json, "lastCheck")) {
            const auto when = QDateTime::fromString(QString::fromStdString(stored::toString(*value, "lastCheck")),
                                                    Qt::ISODate);
            if (when.isValid()) lastCheck_ = when;
        }
        if (const auto* value = stored::find(json, "feed")) {
            const QUrl url(QString::fromStdString(stored::toString(*value, "feed")), QUrl::StrictMode);
            if (url.isValid()) lastFeedURL_ = url;
        }
    } catch (const std::exception& e) {
        Log::updaterError(std::string("The updater's stored switches are unreadable and start afresh: ") +
                          Log::escaped(e.what()));
        storedfile::moveAside(stateFile_);
        automaticChecks_ = true;
        interval_ = 604800;
        automaticDownloads_ = false;
    }
}

void UpdateController::store() {
    stored::Json json = stored::Json::object();
    json["automaticChecks"] = automaticChecks_;
    json["checkInterval"] = interval_;
    json["automaticDownloads"] = automaticDownloads_;
    json["skippedVersion"] = skippedVersion_.toStdString();
    if (!downloadedVersion_.isEmpty()) json["downloadedVersion"] = downloadedVersion_.toStdString();
    if (lastCheck_) json["lastCheck"] = lastCheck_->toUTC().toString(Qt::ISODate).toStdString();
    if (lastFeedURL_) json["feed"] = lastFeedURL_->toString(QUrl::FullyEncoded).toStdString();
    std::error_code made;
    std::filesystem::create_directories(stateFile_.parent_path(), made);
    if (const auto failed = storedfile::writeAtomically(stateFile_, json.dump(2))) {
        Log::updaterError("The updater's switches could not be written: " + Log::escaped(*failed));
    }
}

void UpdateController::setAutomaticallyChecksForUpdates(bool value) {
    if (automaticChecks_ == value) return;
    automaticChecks_ = value;
    store();
    schedule();
}

void UpdateController::setUpdateCheckInterval(int seconds) {
    seconds = std::max(0, seconds);
    if (interval_ == seconds) return;
    interval_ = seconds;
    store();
    schedule();
}

void UpdateController::setAutomaticallyDownloadsUpdates(bool value) {
    if (automaticDownloads_ == value) return;
    automaticDownloads_ = value;
    store();
    Q_EMIT automaticallyDownloadsUpdatesChanged(value);
}

std::optional<std::chrono::milliseconds> UpdateController::nextBackgroundCheckIn() const {
    if (!scheduler_.isActive()) return std::nullopt;
    return std::chrono::milliseconds(scheduler_.remainingTime());
}

void UpdateController::schedule() {
    scheduler_.stop();
    if (!started_ || !automaticChecks_ || interval_ <= 0) return;
    std::chrono::milliseconds wait = launchDelay;
    if (lastCheck_) {
        const qint64 since = lastCheck_->msecsTo(QDateTime::currentDateTimeUtc());
        const qint64 due = qint64(interval_) * 1000 - std::max<qint64>(0, since);
        wait = std::max<std::chrono::milliseconds>(launchDelay, std::chrono::milliseconds(due));
    }
    // QTimer takes an int of milliseconds: a month fits, a year would not.
    scheduler_.start(std::min<std::chrono::milliseconds>(wait, std::chrono::hours(24 * 31)));
}

// ---- Checks ----

void UpdateController::checkForUpdates() { check(CheckKind::userInitiated); }
void UpdateController::checkForUpdatesInBackground() { check(CheckKind::background); }
void UpdateController::checkForUpdateInformation() { check(CheckKind::information); }

void UpdateController::check(CheckKind kind) {
    if (!started_ || reply_) return;
    if (const auto refusal = delegate_.mayPerformUpdateCheck(kind)) {
        if (kind == CheckKind::background) scheduler_.start(std::chrono::milliseconds(refusedRetry));
        fail(kind, {Error::refused, refusal->description});
        return;
    }
    const auto feed = delegate_.feedURL();
    if (!feed || !feed->isValid() || (feed->scheme() != "https" && feed->scheme() != "http")) {
        fail(kind, {Error::noFeed, {}});
        return;
    }
    Log::updaterInfo(fmt::format("Checking for updates ({}) at {}", kindWord(kind),
                                 Log::escaped(feed->toString(QUrl::RemoveUserInfo).toStdString())));
    QNetworkRequest request(*feed);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits_.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(limits_.deadline.count()));
    body_.clear();
    tooLarge_ = false;
    timedOut_ = false;
    lastFeedURL_ = *feed;
    reply_ = network_->get(request);
    Q_EMIT canCheckForUpdatesChanged(false);
    deadline_.start(limits_.deadline);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > limits_.maxFeedBytes) {
            tooLarge_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // Read as it comes, so that nothing beyond the limit is ever held.
        const qint64 room = limits_.maxFeedBytes - body_.size();
        body_ += reply->read(std::max<qint64>(0, room) + 1);
        if (body_.size() > limits_.maxFeedBytes) {
            tooLarge_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, kind] { finished(kind); });
}

void UpdateController::endReply() {
    deadline_.stop();
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
}

void UpdateController::finished(CheckKind kind) {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    const auto error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString errorText = reply->errorString();
    if (!tooLarge_ && !timedOut_ && error == QNetworkReply::NoError) {
        body_ += reply->read(std::max<qint64>(0, limits_.maxFeedBytes - body_.size()) + 1);
        if (body_.size() > limits_.maxFeedBytes) tooLarge_ = true;
    }
    endReply();
    if (tooLarge_) return fail(kind, {Error::tooLarge, {}});
    if (timedOut_ || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        return fail(kind, {Error::timeout, {}});
    }
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError) {
        return fail(kind, {Error::redirects, {}});
    }
    if (status != 0 && (status < 200 || status > 299)) return fail(kind, {Error::status, QString::number(status)});
    if (error != QNetworkReply::NoError) return fail(kind, {Error::network, errorText});

    QString parseError;
    const auto items = appcast::parse(body_, &parseError);
    body_.clear();
    if (!items) return fail(kind, {Error::malformed, parseError});
    lastCheck_ = QDateTime::currentDateTimeUtc();
    store();
    schedule();
    auto update = appcast::newestUpdate(*items, runningVersion_, delegate_.allowedChannels());
    // A skipped version comes back only when the operator asks.
    if (update && kind == CheckKind::background && update->version == skippedVersion_) update.reset();
    offered_ = update;
    if (kind == CheckKind::information) {
        // A probe shows nothing; what it found is in offeredUpdate().
        Log::updaterInfo(update ? "Update information: a newer version is available"
                                : "Update information: no newer version");
        Q_EMIT informationFound(update.has_value());
        return;
    }
    if (update) {
        Log::updaterInfo(fmt::format("Found an update to {} ({})", Log::escaped(update->displayVersion.toStdString()),
                                     Log::escaped(update->version.toStdString())));
        // Once per version, so that a later check offers it instead of
        // opening the browser again; a recording that began while the check
        // ran gets the offer instead.
        if (kind == CheckKind::background && automaticDownloads_ && update->version != downloadedVersion_ &&
            delegate_.mayOpenDownloadNow() && handToBrowser(*update)) {
            downloadedVersion_ = update->version;
            store();
            offered_.reset();
            return;
        }
        Q_EMIT updateFound(*update, isUser(kind));
    } else {
        Log::updaterInfo("No newer version is available");
        Q_EMIT updateNotFound(isUser(kind));
    }
}

void UpdateController::fail(CheckKind kind, Failure failure) {
    offered_.reset();
    if (failure.error != Error::refused) {
        Log::updaterError(fmt::format("Update check ({}) failed: {}", kindWord(kind),
                                      Log::escaped(failure.description().resolvedEnglish().toStdString())));
    }
    Q_EMIT checkFailed(failure, isUser(kind));
}

bool UpdateController::handToBrowser(const AppcastItem& item) {
    // Only a secure address reaches the browser; nothing is run here.
    if (!item.downloadURL.isValid() || item.downloadURL.scheme() != "https") {
        Log::updaterError("The offered update has no secure download address");
        return false;
    }
    if (!openURL_ || !openURL_(item.downloadURL)) return false;
    Log::updaterInfo(fmt::format("Handed the download of {} ({}) to the browser",
                                 Log::escaped(item.displayVersion.toStdString()),
                                 Log::escaped(item.version.toStdString())));
    return true;
}

void UpdateController::reply(UpdateControllerDelegate::Choice choice, const AppcastItem& item) {
    using Choice = UpdateControllerDelegate::Choice;
    if (choice == Choice::skip) {
        skippedVersion_ = item.version;
        store();
    }
    if (choice == Choice::install) handToBrowser(item);
    offered_.reset();
    delegate_.userMadeChoice(choice, item);
}

} // namespace kestrin
