#include "families/eos/views/EosConsolesMenu.h"

#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "families/eos/model/EosTexts.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <algorithm>

namespace kestrin {

EosConsolesMenuItem::EosConsolesMenuItem(const EosDiscovery::Console& console, bool enabled, QObject* parent)
    : QAction(FoundDevicesMenu::plainMenuText(title(console)), parent), consoleId_(console.id) {
    setObjectName("eosConsoleItem");
    setData(console.id);
    setEnabled(enabled);
}

QString EosConsolesMenuItem::title(const EosDiscovery::Console& console) {
    return console.name + QStringLiteral(" (") + console.host + QStringLiteral(")");
}

EosConsolesMenu::EosConsolesMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : FoundDevicesMenu(ConnectionKind::eos, scene, document, parent) {
    setObjectName("eosConsolesMenu");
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
        addNone(localized("CONNECTION_EOS_DISCOVERED_NONE"), "eosConsolesNone");
        return;
    }
    const bool allowed = document().canAddConnection(ConnectionKind::eos);
    for (const auto& console : consoles) {
        QAction* item = addFound(new EosConsolesMenuItem(console, allowed));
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
