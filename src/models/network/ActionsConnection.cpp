/*
 * Passes an edited actions source to its document once the debounce fires. The source is held
 * weakly meanwhile, so an edit still pending when the source or its document goes away is dropped.
 */
#include "models/network/ActionsConnection.h"

#include "models/network/ConnectionDocument.h"

namespace kestrin {

ConnectionDocument* ActionsConnection::portableSettings() const { return portableSettings_.data(); }

void ActionsConnection::setPortableSettings(ConnectionDocument* settings) { portableSettings_ = settings; }

void ActionsConnection::notifySettingsChanged() {
    std::weak_ptr<ActionsConnection> weak = weak_from_this();
    debounce([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* settings = self->portableSettings()) settings->applyActionsConnectionChange(self);
    });
}

} // namespace kestrin
