#include "models/actions/ActionsConnection.h"

#include "models/settings/PortableSettings.h"

namespace kestrin {

PortableSettings* ActionsConnection::portableSettings() const { return portableSettings_.data(); }

void ActionsConnection::setPortableSettings(PortableSettings* settings) { portableSettings_ = settings; }

void ActionsConnection::notifySettingsChanged() {
    std::weak_ptr<ActionsConnection> weak = weak_from_this();
    debounce([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* settings = self->portableSettings()) settings->applyActionsConnectionChange(self);
    });
}

} // namespace kestrin
