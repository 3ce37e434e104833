#include "support/DBusMock.h"

#include "support/Fixtures.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>

#include <atomic>

#include <signal.h>

namespace kestrin::test {

namespace {
std::atomic<int> connectionSerial{0};
const char* const mockInterface = "org.freedesktop.DBus.Mock";
} // namespace

PrivateBus::PrivateBus() {
    const auto started = runProgram(
        {"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"},
        std::chrono::seconds(10));
    const QStringList lines = QString::fromStdString(started.output).split('\n', Qt::SkipEmptyParts);
    if (started.exitCode != 0 || lines.size() != 2) return;
    address_ = lines[0];
    daemon_ = lines[1].toInt();
}

PrivateBus::~PrivateBus() {
    for (const auto& name : connections_) QDBusConnection::disconnectFromBus(name);
    if (daemon_ > 0) ::kill(daemon_, SIGTERM);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    const QString unique = name + QString::number(connectionSerial.fetch_add(1));
    connections_.push_back(unique);
    return QDBusConnection::connectToBus(address_, unique);
}

DBusMock::DBusMock(PrivateBus& bus, const QString& busName, const QString& objectPath, std::vector<std::string> args)
    : connection_(bus.connect("mock-control")), busName_(busName), objectPath_(objectPath) {
    std::vector<std::string> command{"env", "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(),
                                     "/usr/bin/python3", "-m", "dbusmock", "--session"};
    command.insert(command.end(), args.begin(), args.end());
    child_ = std::make_unique<Child>(command);
}

DBusMock::~DBusMock() = default;

std::unique_ptr<DBusMock> DBusMock::startTemplate(PrivateBus& bus, const std::string& templateName,
                                                  const QString& busName, const QString& objectPath) {
    std::unique_ptr<DBusMock> mock(new DBusMock(bus, busName, objectPath, {"--template", templateName}));
    if (!mock->child_->started()) return nullptr;
    if (!spinUntil([&] { return mock->connection_.interface()->isServiceRegistered(busName).value(); },
                   std::chrono::seconds(15))) {
        return nullptr;
    }
    return mock;
}

std::unique_ptr<DBusMock> DBusMock::startObject(PrivateBus& bus, const QString& busName, const QString& objectPath,
                                                const QString& interface) {
    std::unique_ptr<DBusMock> mock(new DBusMock(
        bus, busName, objectPath, {busName.toStdString(), objectPath.toStdString(), interface.toStdString()}));
    if (!mock->child_->started()) return nullptr;
    if (!spinUntil([&] { return mock->connection_.interface()->isServiceRegistered(busName).value(); },
                   std::chrono::seconds(15))) {
        return nullptr;
    }
    return mock;
}

bool DBusMock::addMethod(const QString& interface, const QString& name, const QString& inSignature,
                         const QString& outSignature, const QString& code) {
    auto call = QDBusMessage::createMethodCall(busName_, objectPath_, mockInterface, "AddMethod");
    call << interface << name << inSignature << outSignature << code;
    return connection_.call(call).type() == QDBusMessage::ReplyMessage;
}

bool DBusMock::emitSignal(const QString& interface, const QString& name, const QString& signature,
                          const QVariantList& args) {
    auto call = QDBusMessage::createMethodCall(busName_, objectPath_, mockInterface, "EmitSignal");
    QVariantList wrapped;
    for (const auto& arg : args) wrapped << QVariant::fromValue(QDBusVariant(arg));
    call << interface << name << signature << QVariant::fromValue(wrapped);
    return connection_.call(call).type() == QDBusMessage::ReplyMessage;
}

std::vector<QVariantList> DBusMock::methodCalls(const QString& method) {
    auto call = QDBusMessage::createMethodCall(busName_, objectPath_, mockInterface, "GetMethodCalls");
    call << method;
    const QDBusMessage reply = connection_.call(call);
    std::vector<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    // a(tav): a time stamp and the arguments of each call.
    const QDBusArgument list = reply.arguments()[0].value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        list.beginStructure();
        qulonglong stamp = 0;
        list >> stamp;
        QVariantList args;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant value;
            list >> value;
            args << value.variant();
        }
        list.endArray();
        list.endStructure();
        calls.push_back(args);
    }
    list.endArray();
    return calls;
}

} // namespace kestrin::test
