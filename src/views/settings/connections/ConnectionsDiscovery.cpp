#include "views/settings/connections/ConnectionsDiscovery.h"

#include "models/network/Connection.h"
#include "views/settings/connections/FoundDevicesViews.h"

#include <QVBoxLayout>

namespace kestrin {

ConnectionsDiscovery::ConnectionsDiscovery(SettingsContext& context, Connection& connection, QWidget* parent)
    : QWidget(parent) {
    setObjectName("connectionsDiscovery");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (const auto* make = FoundDevicesViews::sectionMaker(connection.kind())) section_ = (*make)(context, connection, this);
    if (section_) {
        layout->addWidget(section_);
    } else {
        // Takes no room under the form.
        setVisible(false);
    }
}

} // namespace kestrin
