/*
 * Turns a repository address into a licence request and hands the decoded text, or none, to a
 * callback. The host check gates the building of the request's address, which in turn gates the
 * request, so a refused repository causes no network traffic. Size, status and decoding can each
 * still turn the answer into none, and the caller is not told which.
 */
#include "platform/LicenseFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

namespace kestrin {

namespace {
// A licence is a few kilobytes; a body far beyond is no licence.
constexpr qint64 maximumBytes = 1 << 20;
} // namespace

LicenseFetcher::Hosts LicenseFetcher::Hosts::configured() {
    Hosts hosts;
    // A variable set to nothing still replaces the default; an empty web host makes isOnHost()
    // refuse every repository.
    if (qEnvironmentVariableIsSet("KESTRIN_CODE_HOST")) hosts.web = qEnvironmentVariable("KESTRIN_CODE_HOST");
    if (qEnvironmentVariableIsSet("KESTRIN_CODE_HOST_API")) hosts.api = qEnvironmentVariable("KESTRIN_CODE_HOST_API");
    return hosts;
}

LicenseFetcher::LicenseFetcher(Hosts hosts, QObject* parent)
    : QObject(parent), hosts_(std::move(hosts)), network_(new QNetworkAccessManager(this)) {}

bool LicenseFetcher::isOnHost(const QUrl& repository) const {
    const QString web = hosts_.web.trimmed();
    if (web.isEmpty()) return false;
    // The closing slash ends the host name, so a longer host that merely begins with the
    // configured one does not match.
    return repository.toString(QUrl::FullyEncoded).startsWith(QStringLiteral("https://") + web + QLatin1Char('/'));
}

std::optional<QUrl> LicenseFetcher::licenseURL(const QUrl& repository) const {
    if (!isOnHost(repository)) return std::nullopt;
    QString api = hosts_.api.trimmed();
    while (api.endsWith(QLatin1Char('/'))) api.chop(1);
    // For example "/owner/tool.git/" loses its slash, then its suffix, and gives
    // "/repos/owner/tool/license". The slashes must go first, or the suffix would not be at the
    // end.
    QString path = repository.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // Only the clone suffix goes: a name may hold ".git" elsewhere.
    if (path.endsWith(QLatin1String(".git"))) path.chop(4);
    if (path.isEmpty()) return std::nullopt;
    const QUrl url(api + QStringLiteral("/repos") + path + QStringLiteral("/license"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) return std::nullopt;
    return url;
}

void LicenseFetcher::fetch(const QUrl& repository, std::function<void(std::optional<QString>)> done) {
    const auto url = licenseURL(repository);
    if (!url) {
        // Here done runs before fetch() returns; otherwise it runs later, from the event loop.
        if (done) done(std::nullopt);
        return;
    }
    QNetworkRequest request(*url);
    request.setRawHeader("Accept", "application/vnd.github.raw");
    request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the received count is checked too.
        // Aborting still emits finished, with an error, so done gets none.
        if (received > maximumBytes || total > maximumBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QString> text;
        if (reply->error() == QNetworkReply::NoError && status == 200) {
            const QByteArray body = reply->readAll();
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString decoded = decoder(body);
            if (!decoder.hasError()) text = std::move(decoded);
        }
        if (done) done(std::move(text));
    });
}

} // namespace kestrin
