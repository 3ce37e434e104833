#pragma once

#include "support/DBusMock.h"

#include <QString>

#include <memory>
#include <vector>

namespace kestrin::test {

// logind as python3-dbusmock's template plays it, on a private bus, with a
// client connection for the code under test.
class LogindMock {
public:
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
    };

    LogindMock();
    bool isRunning() const { return mock_ != nullptr; }
    PrivateBus& bus() { return bus_; }
    DBusMock& mock() { return *mock_; }
    // The connection the code under test uses.
    const QDBusConnection& client() const { return client_; }

    // The inhibitors logind holds now: one is gone once its descriptor closed.
    std::vector<Inhibitor> inhibitors();
    // Inhibitors of that kind ("sleep:idle", "idle", ...).
    std::size_t count(const QString& what);
    bool emitPrepareForSleep(bool sleeping);

private:
    PrivateBus bus_;
    std::unique_ptr<DBusMock> mock_;
    QDBusConnection client_;
};

} // namespace kestrin::test
