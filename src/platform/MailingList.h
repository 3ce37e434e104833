#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kestrin {

// Sign-up to the maker's mailing list: one POST of a JSON body to the
// contacts-create path of an outside e-mail marketing service. Every outcome
// is only logged, to the system journal (category "mail"), with the address
// masked; the caller is never told and nothing is retried or stored. None of the service's settings is
// built in: without a host, a key or a list nothing is sent. Main thread; an
// answer due after the object is gone is dropped.
class MailingList : public QObject {
    Q_OBJECT
public:
    static constexpr const char* contactsPath = "/api/v1/contacts/create";
    static constexpr const char* source = "Kestrin";

    struct Settings {
        // "https://host"; an address of any other scheme makes no endpoint.
        QString host;
        // The bearer key; never logged.
        QByteArray serviceKey;
        QString listId;
        // KESTRIN_MAILING_LIST_HOST, KESTRIN_MAILING_LIST_KEY and
        // KESTRIN_MAILING_LIST_ID.
        static Settings configured();
    };

    explicit MailingList(Settings settings = Settings::configured(), QObject* parent = nullptr);

    void setSettings(Settings settings) { settings_ = std::move(settings); }
    const Settings& settings() const { return settings_; }
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // The service's endpoint, always https; none when the host does not
    // make one.
    std::optional<QUrl> endpoint() const;
    // The request body for the address, compact JSON; throws when the JSON
    // writer refuses a text.
    QByteArray body(const QString& email) const;

    // Sends the sign-up for the address as typed, when the settings are
    // complete; done (tests) runs once the
    // outcome is logged, with whether a request was sent.
    void subscribe(const QString& email, std::function<void(bool sent)> done = {});

    // "n…@example.org": what the log shows of an address.
    static std::string masked(const QString& email);

private:
    Settings settings_;
    std::chrono::milliseconds timeout_{60000};
    QNetworkAccessManager* network_ = nullptr;
};

} // namespace kestrin
