#include "models/network/Connection.h"

#include "models/settings/PortableSettings.h"

namespace kestrin {

PortableSettings* Connection::portableSettings() const { return portableSettings_.data(); }

void Connection::setPortableSettings(PortableSettings* settings) { portableSettings_ = settings; }

void Connection::notifySettingsChanged() {
    std::weak_ptr<Connection> weak = weak_from_this();
    debounce([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* settings = self->portableSettings()) settings->applyConnectionChange(self);
    });
}

} // namespace kestrin
