#pragma once

#include "support/ChildProcess.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// A bus daemon of the test's own, so that stand-ins may own any name.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool isRunning() const { return daemon_ > 0; }
    const QString& address() const { return address_; }
    // A client connection under that name; closed with the bus.
    QDBusConnection connect(const QString& name);

private:
    QString address_;
    pid_t daemon_ = -1;
    std::vector<QString> connections_;
};

// python3-dbusmock serving on a private bus: a template ("logind") or one
// bare object whose methods the test adds.
class DBusMock {
public:
    // Starts `python3 -m dbusmock` and waits until the name is on the bus.
    static std::unique_ptr<DBusMock> startTemplate(PrivateBus& bus, const std::string& templateName,
                                                   const QString& busName, const QString& objectPath);
    static std::unique_ptr<DBusMock> startObject(PrivateBus& bus, const QString& busName, const QString& objectPath,
                                                 const QString& interface);
    ~DBusMock();

    // The mock's own interface on its main object.
    bool addMethod(const QString& interface, const QString& name, const QString& inSignature,
                   const QString& outSignature, const QString& code);
    bool emitSignal(const QString& interface, const QString& name, const QString& signature,
                    const QVariantList& args);
    // How often a method was called so far, and the arguments of each call.
    std::vector<QVariantList> methodCalls(const QString& method);
    QDBusConnection& connection() { return connection_; }

private:
    DBusMock(PrivateBus& bus, const QString& busName, const QString& objectPath, std::vector<std::string> args);

    std::unique_ptr<Child> child_;
    QDBusConnection connection_;
    QString busName_;
    QString objectPath_;
};

} // namespace kestrin::test
