#pragma once

#include "models/network/ConnectionStatus.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace kestrin {

// The settings document's sACN status output. Its status is written on the
// main thread and notifies only on change.
class SACNOutputConnection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    QString interface() const { return interface_; }
    void setInterface(const QString& interface) { interface_ = interface; }
    int universeNumber() const { return universeNumber_; }
    void setUniverseNumber(int universe) { universeNumber_ = universe; }
    int priority() const { return priority_; }
    void setPriority(int priority) { priority_ = priority; }
    bool perSlotPriority() const { return perSlotPriority_; }
    void setPerSlotPriority(bool on) { perSlotPriority_ = on; }

    ConnectionStatus status() const { return status_; }
    void setStatus(const ConnectionStatus& status) {
        if (status == status_) return;
        status_ = status;
        Q_EMIT statusChanged();
    }

Q_SIGNALS:
    void statusChanged();

private:
    bool enabled_ = false;
    QString interface_;
    int universeNumber_ = 1;
    int priority_ = 100;
    bool perSlotPriority_ = false;
    ConnectionStatus status_ = ConnectionStatus::disabled();
};

} // namespace kestrin
