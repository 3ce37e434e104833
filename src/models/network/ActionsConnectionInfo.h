#pragma once

#include "models/network/ConnectionStatus.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kestrin {

class ActionsConnection;

// The observable name and status of one actions source. Written on the main
// thread; a write from another thread is carried over there. Setters notify
// only on a real change.
class ActionsConnectionInfo : public QObject {
    Q_OBJECT

public:
    explicit ActionsConnectionInfo(QString name, QObject* parent = nullptr);

    QString name() const { return name_; }
    // A changed name is applied and saved like any other setting.
    void setName(const QString& name);
    ConnectionStatus status() const { return status_; }
    void setStatus(const ConnectionStatus& status);

    void setConnection(std::weak_ptr<ActionsConnection> connection) { connection_ = std::move(connection); }

Q_SIGNALS:
    void nameChanged();
    void statusChanged();

private:
    QString name_;
    ConnectionStatus status_ = ConnectionStatus::disabled();
    std::weak_ptr<ActionsConnection> connection_;
};

} // namespace kestrin
