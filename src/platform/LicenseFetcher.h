#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kestrin {

// Reads an outside component's licence text from the code-hosting service
// its repository lives on: one GET of "/repos/<owner>/<name>/license" on the
// service's programming interface, asking for the raw text. The hosts are
// settings. Main thread; an answer due after the object is gone is dropped.
class LicenseFetcher : public QObject {
    Q_OBJECT
public:
    struct Hosts {
        // The service's web host: repositories are "https://<web>/...".
        QString web = QStringLiteral("github.com");
        // Its interface, "https://host"; an address of any other scheme
        // fetches nothing.
        QString api = QStringLiteral("https://api.github.com");
        // KESTRIN_CODE_HOST and KESTRIN_CODE_HOST_API, each in place of its
        // default when set.
        static Hosts configured();
    };

    explicit LicenseFetcher(Hosts hosts = Hosts::configured(), QObject* parent = nullptr);

    const Hosts& hosts() const { return hosts_; }

    // Whether the repository is on the service (its address begins with
    // "https://<web>/").
    bool isOnHost(const QUrl& repository) const;
    // The request's address: the interface, "/repos", the repository's path
    // without a trailing ".git", then "/license"; none off the service.
    std::optional<QUrl> licenseURL(const QUrl& repository) const;
    // The text, or none for any failure (not on the service, a transport
    // error, a status other than 200, a body that is not UTF-8).
    void fetch(const QUrl& repository, std::function<void(std::optional<QString> text)> done);

private:
    Hosts hosts_;
    // The code host's answer may take this long.
    static constexpr std::chrono::milliseconds transferTimeout{60000};
    QNetworkAccessManager* network_;
};

} // namespace kestrin
