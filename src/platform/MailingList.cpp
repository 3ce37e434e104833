#include "platform/MailingList.h"

#include "foundation/LogText.h"
#include "platform/SystemLog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kestrin {

namespace {
// The sign-up's lines go to the system's journal, never into the logs that
// the support export copies.
constexpr const char* category = "mail";
void mailInfo(std::string_view message) { SystemLog::info(category, message); }
void mailError(std::string_view message) { SystemLog::error(category, message); }
} // namespace

MailingList::Settings MailingList::Settings::configured() {
    return {qEnvironmentVariable("KESTRIN_MAILING_LIST_HOST"), qgetenv("KESTRIN_MAILING_LIST_KEY"),
            qEnvironmentVariable("KESTRIN_MAILING_LIST_ID")};
}

MailingList::MailingList(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), network_(new QNetworkAccessManager(this)) {}

std::optional<QUrl> MailingList::endpoint() const {
    QString host = settings_.host.trimmed();
    while (host.endsWith('/')) host.chop(1);
    if (host.isEmpty()) return std::nullopt;
    const QUrl url(host + QString::fromLatin1(contactsPath), QUrl::StrictMode);
    // The bearer key never travels in the clear.
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) return std::nullopt;
    return url;
}

QByteArray MailingList::body(const QString& email) const {
    // Built by the JSON writer, never by joining texts: the address is the
    // operator's free text.
    nlohmann::json lists = nlohmann::json::object();
    lists[settings_.listId.toStdString()] = true;
    const nlohmann::json json = {{"email", email.toStdString()}, {"source", source}, {"mailingLists", lists}};
    return QByteArray::fromStdString(json.dump());
}

std::string MailingList::masked(const QString& email) {
    const QString trimmed = email.trimmed();
    const auto at = trimmed.lastIndexOf('@');
    if (at <= 0) return "…";
    return Log::escaped((trimmed.left(1) + QStringLiteral("…") + trimmed.mid(at)).toStdString(), 128);
}

void MailingList::subscribe(const QString& email, std::function<void(bool)> done) {
    const auto finish = [&done](bool sent) {
        if (done) done(sent);
    };
    const auto url = endpoint();
    if (!url || settings_.listId.trimmed().isEmpty()) {
        mailError("Mailing list subscription failed: no mailing-list service is set");
        return finish(false);
    }
    // A key that is not UTF-8 cannot go into a header: there is no key.
    const QString key = QString::fromUtf8(settings_.serviceKey);
    if (settings_.serviceKey.isEmpty() || key.toUtf8() != settings_.serviceKey) {
        mailError("API key unavailable");
        return finish(false);
    }
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer " + settings_.serviceKey);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));
    // The key goes to the service's own host only.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QByteArray payload;
    try {
        payload = body(email);
    } catch (const std::exception& error) {
        mailError(fmt::format("Mailing list subscription failed: {}", Log::escaped(error.what())));
        return finish(false);
    }
    QNetworkReply* reply = network_->post(request, payload);
    const std::string shown = masked(email);
    connect(reply, &QNetworkReply::finished, this, [reply, shown, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            const int code = status.toInt();
            if (code >= 200 && code <= 299) {
                mailInfo(fmt::format("Successfully subscribed {} to mailing list (source: {})", shown, source));
            } else {
                mailError(fmt::format("Mailing list API returned status {}", code));
            }
        } else if (reply->error() != QNetworkReply::NoError) {
            mailError(fmt::format("Mailing list subscription failed: {}",
                                       Log::escaped(reply->errorString().toStdString())));
        } else {
            mailError("Mailing list API returned status -1");
        }
        if (done) done(true);
    });
}

} // namespace kestrin
