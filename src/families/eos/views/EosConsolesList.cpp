#include "families/eos/views/EosConsolesList.h"

#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <QLabel>
#include <QPushButton>

namespace kestrin {

EosConsolesListItem::EosConsolesListItem(const EosDiscovery::Console& console, EosConnection* connection,
                                         QWidget* parent)
    : FoundDeviceRow(console.name, localized("CONNECTION_EOS_DISCOVERED_USE_BUTTON_TITLE"), {console.host}, parent),
      console_(console), connection_(connection) {
    setObjectName("eosConsolesListItem");
    useButton()->setObjectName("eosConsoleUseButton");
    connect(this, &FoundDeviceRow::used, this, [this] {
        // Without a connection the button does nothing.
        if (connection_) connection_->apply(console_);
    });
}

EosConsolesList::EosConsolesList(PortableSettings& document, EosConnection& connection, QWidget* parent)
    : FoundDevicesSection(localized("CONNECTION_EOS_DISCOVERED_SECTION_TITLE"), parent), document_(document),
      connection_(&connection) {
    setObjectName("eosConsolesList");
    titleLabel()->setObjectName("eosConsolesListTitle");
    if (auto* network = document_.networkModel()) {
        if (const auto service = network->service<EosDiscoveryServiceLive>()) {
            connect(service.get(), &EosDiscoveryServiceLive::discoveredConsolesChanged, this, &EosConsolesList::build);
            connect(service.get(), &EosDiscoveryServiceLive::consoleChanged, this, &EosConsolesList::build);
        }
    }
    build();
}

void EosConsolesList::build() {
    auto* network = document_.networkModel();
    const auto service = network ? network->service<EosDiscoveryServiceLive>() : nullptr;
    if (!service || service->discoveredConsoles().empty()) {
        showNone(localized("CONNECTION_EOS_DISCOVERED_NONE"))->setObjectName("eosConsolesListNone");
        return;
    }
    clearRows();
    for (const auto& console : service->discoveredConsoles())
        addRow(new EosConsolesListItem(console, connection_.data()));
}

} // namespace kestrin
