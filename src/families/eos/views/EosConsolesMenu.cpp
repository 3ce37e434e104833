#include "families/eos/views/EosConsolesMenu.h"

#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "families/eos/model/EosTexts.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <algorithm>

namespace kestrin {

EosConsolesMenu::EosConsolesMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : FoundDevicesMenu(scene, document, parent) {
    setObjectName("eosConsolesMenu");
    setIcon(connectionKindMenuIcon(ConnectionKind::eos, palette().color(QPalette::WindowText)));
    connect(this, &QMenu::aboutToShow, this, &EosConsolesMenu::bind);
    connect(&document, &PortableSettings::connectionsChanged, this, &EosConsolesMenu::build);
    bind();
}

void EosConsolesMenu::bind() {
    auto* network = document().networkModel();
    const auto service = network ? network->service<EosDiscoveryServiceLive>() : nullptr;
    if (service != discovery_.lock()) {
        if (const auto old = discovery_.lock()) disconnect(old.get(), nullptr, this, nullptr);
        discovery_ = service;
        if (service) {
            connect(service.get(), &EosDiscoveryServiceLive::discoveredConsolesChanged, this, &EosConsolesMenu::build);
            connect(service.get(), &EosDiscoveryServiceLive::consoleChanged, this, &EosConsolesMenu::build);
        }
    }
    build();
}

void EosConsolesMenu::build() {
    const auto service = discovery_.lock();
    const std::vector<EosDiscovery::Console> none;
    const auto& consoles = service ? service->discoveredConsoles() : none;
    setTitle(Texts::connectionEosDiscoveredButtonTitle(static_cast<std::int64_t>(consoles.size())).resolved());
    clear();
    if (consoles.empty()) {
        QAction* empty = addAction(localized("CONNECTION_EOS_DISCOVERED_NONE"));
        empty->setObjectName("eosConsolesNone");
        empty->setEnabled(false);
        return;
    }
    const bool allowed = document().canAddConnection(ConnectionKind::eos);
    for (const auto& console : consoles) {
        // Console names and hosts come off the network; an action's text is
        // never markup, and "&" must not become a shortcut.
        QString label = console.name + QStringLiteral(" (") + console.host + QStringLiteral(")");
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = addAction(label);
        item->setObjectName("eosConsoleItem");
        item->setData(console.id);
        item->setEnabled(allowed);
        const QUuid id = console.id;
        connect(item, &QAction::triggered, this, [this, id] { add(id); });
    }
}

std::optional<QUuid> EosConsolesMenu::add(const QUuid& consoleId) {
    const auto service = discovery_.lock();
    if (!service) return std::nullopt;
    const auto& consoles = service->discoveredConsoles();
    const auto found = std::find_if(consoles.begin(), consoles.end(), [&](const auto& c) { return c.id == consoleId; });
    // Gone from the list meanwhile.
    if (found == consoles.end()) return std::nullopt;
    // A copy: adding the connection may change the list it is in.
    const EosDiscovery::Console console = *found;
    const auto id = document().makeConnection(console);
    if (!id) return std::nullopt;
    added(*id);
    return id;
}

} // namespace kestrin
