// The computer name the advertisement uses, read from a stand-in for
// systemd-hostnamed on the test run's private system bus (scripts/test-services).
#include "platform/ComputerName.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <atomic>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;

// org.freedesktop.hostname1 with the two names it reports, on a bus
// connection of its own (the watcher only calls it asynchronously).
class FakeHostnamed : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
    Q_PROPERTY(QString PrettyHostname READ prettyHostname)
    Q_PROPERTY(QString Hostname READ hostname)

public:
    QString prettyHostname() const {
        std::lock_guard lock(mutex_);
        return pretty_;
    }
    QString hostname() const {
        std::lock_guard lock(mutex_);
        return hostname_;
    }

    // Owns the name on the system bus.
    bool publish() {
        bus_ = QDBusConnection::connectToBus(QDBusConnection::SystemBus, "fake-hostnamed");
        return bus_.isConnected() && bus_.registerService("org.freedesktop.hostname1") &&
               bus_.registerObject("/org/freedesktop/hostname1", this, QDBusConnection::ExportAllProperties);
    }
    void unpublish() {
        bus_.unregisterObject("/org/freedesktop/hostname1");
        bus_.unregisterService("org.freedesktop.hostname1");
        QDBusConnection::disconnectFromBus("fake-hostnamed");
    }

    // As hostnamed does on `hostnamectl set-hostname --pretty`.
    void rename(QString pretty, QString host) {
        {
            std::lock_guard lock(mutex_);
            pretty_ = std::move(pretty);
            hostname_ = std::move(host);
        }
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/hostname1",
                                                         "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << QString("org.freedesktop.hostname1") << QVariantMap{} << QStringList{"PrettyHostname", "Hostname"};
        bus_.send(signal);
    }

private:
    mutable std::mutex mutex_;
    QString pretty_ = "Front Of House";
    QString hostname_ = "foh";
    QDBusConnection bus_{QString()};
};

TEST(DiscoveryComputerName, FollowsHostnamedPrettyNameThenHostName) {
    FakeHostnamed fake;
    ASSERT_TRUE(fake.publish()) << "no private system bus: run the tests through scripts/test";

    auto name = ComputerName::system();
    std::atomic<int> changes{0};
    auto connection = QObject::connect(name.get(), &ComputerName::changed, [&] { ++changes; });
    EXPECT_TRUE(test::spinUntil([&] { return name->current() == "Front Of House"; }))
        << "still " << name->current();

    struct Step {
        QString pretty, host;
        std::string expected;
    };
    const Step steps[] = {
        {"Stage Left Recorder", "foh", "Stage Left Recorder"},
        {"", "booth-2", "booth-2"}, // no pretty name: the host name
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected);
        const int before = changes;
        fake.rename(step.pretty, step.host);
        EXPECT_TRUE(test::spinUntil([&] { return name->current() == step.expected && changes > before; }))
            << "still " << name->current();
    }

    QObject::disconnect(connection);
    fake.unpublish();
}

} // namespace
} // namespace kestrin

#include "ComputerNameTest.moc"
