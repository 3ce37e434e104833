#include "platform/ComputerName.h"

#include "foundation/Log.h"
#include "foundation/MainQueue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <fmt/format.h>

#include <unistd.h>

#include <climits>

namespace kestrin {

namespace {

constexpr const char* hostnameService = "org.freedesktop.hostname1";
constexpr const char* hostnamePath = "/org/freedesktop/hostname1";
constexpr const char* hostnameInterface = "org.freedesktop.hostname1";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

#if defined(__SANITIZE_THREAD__)
constexpr bool raceCheckerBuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool raceCheckerBuild = true;
#else
constexpr bool raceCheckerBuild = false;
#endif
#else
constexpr bool raceCheckerBuild = false;
#endif

std::string processHostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

// Reads hostnamed's names when it is there (it is started on demand by the
// bus), and reads them again whenever it reports a change.
class SystemComputerName final : public ComputerName {
    Q_OBJECT

public:
    SystemComputerName() : ComputerName(processHostName()) {}

    // On the main thread.
    void watch() {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return;
        bus.connect(hostnameService, hostnamePath, propertiesInterface, "PropertiesChanged", this,
                    SLOT(hostnameChanged()));
        read();
    }

private Q_SLOTS:
    // The signal's text is not trusted: the names are read again.
    void hostnameChanged() { read(); }

private:
    void read() {
        QDBusMessage message =
            QDBusMessage::createMethodCall(hostnameService, hostnamePath, propertiesInterface, "GetAll");
        message << QString::fromLatin1(hostnameInterface);
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(message, 5000), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<QVariantMap> reply = *w;
            if (reply.isError()) {
                // No hostnamed: the process's host name stands.
                setCurrent(processHostName());
                return;
            }
            const QVariantMap properties = reply.value();
            const QString pretty = properties.value("PrettyHostname").toString().trimmed();
            QString name = pretty.isEmpty() ? properties.value("Hostname").toString().trimmed() : pretty;
            setCurrent(name.isEmpty() ? processHostName() : name.toStdString());
        });
    }

};

} // namespace

ComputerName::ComputerName(std::string initial) : current_(std::move(initial)) {}

std::string ComputerName::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void ComputerName::setCurrent(std::string name) {
    {
        std::lock_guard lock(mutex_);
        if (name == current_) return;
        current_ = std::move(name);
    }
    // Observers hear of it on the main thread: at once there, later from elsewhere.
    if (isMainThread()) {
        Q_EMIT changed();
    } else {
        postToMain(this, [this] { Q_EMIT changed(); });
    }
}

std::shared_ptr<ComputerName> ComputerName::system() {
    static std::shared_ptr<ComputerName> shared = [] {
        auto* made = new SystemComputerName();
        // Kept for the life of the process.
        std::shared_ptr<ComputerName> pointer(made, [](ComputerName*) {});
        if (auto* app = QCoreApplication::instance()) {
            if (made->thread() != app->thread()) made->moveToThread(app->thread());
            // The race checker cannot see the locks of Qt's D-Bus thread, so
            // a build for it keeps the process's host name.
            if (!raceCheckerBuild) postToMain(made, [made] { made->watch(); });
        }
        return pointer;
    }();
    return shared;
}

} // namespace kestrin

#include "ComputerName.moc"
