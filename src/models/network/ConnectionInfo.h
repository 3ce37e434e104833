#pragma once

#include "models/network/ConnectionStatus.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace kestrin {

class ConnectionBase;

// The observable status record of one connection or actions source, owned by
// its settings object. Lives on the main thread: a write from another thread
// is carried over there. Setters notify only on a real change.
class ConnectionInfo : public QObject {
    Q_OBJECT

public:
    explicit ConnectionInfo(QString name, QObject* parent = nullptr);
    ~ConnectionInfo() override;

    // This record's identity in the running application only.
    const QUuid& runningId() const noexcept { return runningId_; }

    QString name() const;
    // A changed name is applied and saved like any other setting.
    void setName(const QString& name);

    ConnectionStatus status() const;
    // A changed status makes the widgets bound to the connection reconfigure.
    void setStatus(const ConnectionStatus& status);

    std::optional<ConnectionStatus> controlStatus() const;
    void setControlStatus(const std::optional<ConnectionStatus>& controlStatus);
    LocalizedStringResource controlStatusLabel() const;

    std::optional<bool> cuePhotoEnabled() const;
    void setCuePhotoEnabled(std::optional<bool> cuePhotoEnabled);

    // The settings object that owns this record.
    std::shared_ptr<ConnectionBase> connection() const;
    void setConnection(std::weak_ptr<ConnectionBase> connection);

Q_SIGNALS:
    void nameChanged();
    void statusChanged();
    void controlStatusChanged();
    void cuePhotoEnabledChanged();
    void connectionChanged();

private:
    // Runs the write here on the main thread, or later there.
    template <class F>
    bool onMain(F&& write);

    const QUuid runningId_;
    QString name_;
    ConnectionStatus status_ = ConnectionStatus::disabled();
    std::optional<ConnectionStatus> controlStatus_;
    std::optional<bool> cuePhotoEnabled_;
    std::weak_ptr<ConnectionBase> connection_;
};

} // namespace kestrin
