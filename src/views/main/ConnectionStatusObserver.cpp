#include "views/main/ConnectionStatusObserver.h"

#include "models/settings/PortableSettings.h"

namespace kestrin {

ConnectionStatusObserver::ConnectionStatusObserver(PortableSettings& settings, Family family, QObject* parent)
    : QObject(parent), settings_(&settings), family_(family) {
    const auto listChanged = family == Family::connection ? &PortableSettings::connectionsChanged
                                                          : &PortableSettings::actionsConnectionsChanged;
    connect(&settings, listChanged, this, [this] {
        relink();
        Q_EMIT changed();
    });
    relink();
}

std::vector<ConnectionBase*> ConnectionStatusObserver::elements() const {
    std::vector<ConnectionBase*> result;
    if (!settings_) return result;
    if (family_ == Family::connection) {
        for (const auto& element : settings_->connections())
            if (element.connection) result.push_back(element.connection.get());
    } else {
        for (const auto& source : settings_->actionsConnections())
            if (source) result.push_back(source.get());
    }
    return result;
}

bool ConnectionStatusObserver::anyEnabled() const {
    for (const auto* element : elements())
        if (element->enabled()) return true;
    return false;
}

void ConnectionStatusObserver::relink() {
    for (auto& link : links_) disconnect(link);
    links_.clear();
    // Enabling or disabling reaches the handler, which writes the status:
    // the status signal is what tells of both.
    for (auto* element : elements())
        links_.push_back(connect(&element->info(), &ConnectionInfo::statusChanged, this,
                                 &ConnectionStatusObserver::changed));
}

} // namespace kestrin
