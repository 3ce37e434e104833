/*
 * Stores the status values of one connection and signals their changes on the main thread. The
 * value setters share one pattern: hand the write to onMain, return if it was posted, drop an
 * equal value, store, then emit. Because the store comes first, a slot that reads the record sees
 * the new value. Name and status changes also reach the owning settings object, through a weak
 * pointer that may have expired.
 */
#include "models/network/ConnectionInfo.h"

#include "foundation/MainQueue.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionDocument.h"

namespace kestrin {

ConnectionInfo::ConnectionInfo(QString name, QObject* parent)
    : QObject(parent), runningId_(QUuid::createUuid()), name_(std::move(name)) {}

ConnectionInfo::~ConnectionInfo() = default;

// True means the caller is on the main thread and goes on with the write itself. False means the
// write was posted and the caller must return at once. The posted function calls the same setter
// again, which then gets true, so the comparison with the old value also happens on the main
// thread.
template <class F>
bool ConnectionInfo::onMain(F&& write) {
    if (isMainThread()) return true;
    postToMain(this, [this, write = std::forward<F>(write)]() mutable { write(*this); });
    return false;
}

QString ConnectionInfo::name() const { return name_; }

void ConnectionInfo::setName(const QString& name) {
    // The lambda captures the name by value, because the caller's reference may be gone when the
    // posted write runs.
    if (!onMain([name](ConnectionInfo& info) { info.setName(name); })) return;
    if (name == name_) return;
    name_ = name;
    Q_EMIT nameChanged();
    if (auto owner = connection_.lock()) owner->notifySettingsChanged();
}

ConnectionStatus ConnectionInfo::status() const { return status_; }

void ConnectionInfo::setStatus(const ConnectionStatus& status) {
    if (!onMain([status](ConnectionInfo& info) { info.setStatus(status); })) return;
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
    // Without a living owner, or with an owner that has no settings document, the signal is the
    // whole effect.
    if (auto owner = connection_.lock()) {
        if (auto* settings = owner->portableSettings()) settings->reconfigureWidgets(owner->id());
    }
}

std::optional<ConnectionStatus> ConnectionInfo::controlStatus() const { return controlStatus_; }

void ConnectionInfo::setControlStatus(const std::optional<ConnectionStatus>& controlStatus) {
    if (!onMain([controlStatus](ConnectionInfo& info) { info.setControlStatus(controlStatus); })) return;
    // An absent status differs from a disabled one, so going from none to disabled does emit.
    if (controlStatus == controlStatus_) return;
    controlStatus_ = controlStatus;
    Q_EMIT controlStatusChanged();
}

// The namespace is spelled out because the member of the same name hides the free function.
LocalizedStringResource ConnectionInfo::controlStatusLabel() const { return kestrin::controlStatusLabel(controlStatus_); }

std::optional<bool> ConnectionInfo::cuePhotoEnabled() const { return cuePhotoEnabled_; }

void ConnectionInfo::setCuePhotoEnabled(std::optional<bool> cuePhotoEnabled) {
    if (!onMain([cuePhotoEnabled](ConnectionInfo& info) { info.setCuePhotoEnabled(cuePhotoEnabled); })) return;
    if (cuePhotoEnabled == cuePhotoEnabled_) return;
    cuePhotoEnabled_ = cuePhotoEnabled;
    Q_EMIT cuePhotoEnabledChanged();
}

std::shared_ptr<ConnectionBase> ConnectionInfo::connection() const { return connection_.lock(); }

void ConnectionInfo::setConnection(std::weak_ptr<ConnectionBase> connection) {
    // Neither pointer ordering before the other means they share ownership, or are both empty.
    // Unlike comparing locked pointers, this also tells two expired owners apart. It must run
    // before the move empties the argument.
    const bool same = !connection_.owner_before(connection) && !connection.owner_before(connection_);
    connection_ = std::move(connection);
    if (!same) Q_EMIT connectionChanged();
}

} // namespace kestrin
