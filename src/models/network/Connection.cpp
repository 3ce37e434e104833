/*
 * Passes an edited connection to its document once the debounce fires. The document is looked up
 * only then, and nothing happens if it or the connection is gone.
 */
#include "models/network/Connection.h"

#include "models/network/ConnectionDocument.h"

namespace kestrin {

ConnectionDocument* Connection::portableSettings() const { return portableSettings_.data(); }

void Connection::setPortableSettings(ConnectionDocument* settings) { portableSettings_ = settings; }

void Connection::notifySettingsChanged() {
    std::weak_ptr<Connection> weak = weak_from_this();
    debounce([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* settings = self->portableSettings()) settings->applyConnectionChange(self);
    });
}

} // namespace kestrin
