/*
 * Holds the name and status of an actions source and signals their changes. Both setters move to
 * the main thread before comparing, storing and emitting; only a name change also goes to the
 * owning source.
 */
#include "models/network/ActionsConnectionInfo.h"

#include "models/network/ActionsConnection.h"
#include "foundation/MainQueue.h"

#include <QPointer>

namespace kestrin {

ActionsConnectionInfo::ActionsConnectionInfo(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

void ActionsConnectionInfo::setName(const QString& name) {
    if (!isMainThread()) {
        postToMain([self = QPointer<ActionsConnectionInfo>(this), name] {
            if (self) self->setName(name);
        });
        return;
    }
    if (name == name_) return;
    name_ = name;
    Q_EMIT nameChanged();
    // With no owner linked or alive, the new name is still kept and signalled, but nothing is
    // handed on.
    if (auto owner = connection_.lock()) owner->notifySettingsChanged();
}

void ActionsConnectionInfo::setStatus(const ConnectionStatus& status) {
    if (!isMainThread()) {
        postToMain([self = QPointer<ActionsConnectionInfo>(this), status] {
            if (self) self->setStatus(status);
        });
        return;
    }
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
}

} // namespace kestrin
