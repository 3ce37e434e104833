#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

namespace kestrin {

// The freedesktop screen saver service of the session bus: keeps the display
// awake (Inhibit gives a cookie, UnInhibit with it ends the hold) and tells
// when the screens go dark and come back (its ActiveChanged signal). Where no
// session bus or no such service exists, inhibit answers a failure, nothing
// is held and no notice comes. Main thread.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.ScreenSaver";
    static constexpr const char* path = "/org/freedesktop/ScreenSaver";
    static constexpr const char* interface = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverInhibitor(const QDBusConnection& bus, QString applicationName, QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // The answer is the cookie, or none when the service refused or is absent.
    void inhibit(const QString& reason, std::function<void(std::optional<std::uint32_t> cookie)> answer);
    // Ends the hold of that cookie; the result is not waited for.
    void uninhibit(std::uint32_t cookie);

Q_SIGNALS:
    // true when the screen saver took the screens, false when it let them
    // go. Only the service's own signals count.
    void activeChanged(bool active);

private Q_SLOTS:
    void onActiveChanged(bool active);

private:
    QDBusConnection bus_;
    QString applicationName_;
};

} // namespace kestrin
