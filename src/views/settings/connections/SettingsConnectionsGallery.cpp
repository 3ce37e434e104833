// The connections page in the gallery: the settings window over an empty
// show, one connection of each registered kind, a hundred connections, long
// and right-to-left names, several selected, and the add menu on its own.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "models/network/Connection.h"
#include "models/network/ConnectionInfo.h"
#include "models/network/ConnectionStatus.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/settings/SettingsHome.h"
#include "views/settings/connections/ConnectionsMenus.h"

#include <QMessageBox>

namespace kestrin {
namespace {

const std::vector<ConnectionStatus>& statuses() {
    // One of each colour, as the handlers could report them.
    static const std::vector<ConnectionStatus> table{
        ConnectionStatus::connected(),
        ConnectionStatus::listening(),
        ConnectionStatus::disconnected(QStringLiteral("The console at 10.77.0.9 port 3032 cannot be reached.")),
        ConnectionStatus::connectedErrors(QStringLiteral("An unknown message was ignored.")),
        ConnectionStatus::initialized(),
        ConnectionStatus::disabled(),
    };
    return table;
}

// Connections of the registered kinds in turn, made as a stored show would
// hold them (more than the add menu's limits allow of one kind).
std::vector<EquatableConnection> madeConnections(std::size_t count, const std::vector<QString>& names = {}) {
    std::vector<EquatableConnection> list;
    const auto kinds = ConnectionTypeRegistry::registeredKinds();
    if (kinds.empty()) return list;
    for (std::size_t i = 0; i < count; ++i) {
        auto connection = ConnectionTypeRegistry::make(kinds[i % kinds.size()]);
        if (!connection) continue;
        if (i < names.size()) {
            connection->info().setName(names[i]);
        } else if (count > kinds.size()) {
            connection->info().setName(QStringLiteral("%1 %2").arg(connection->info().name()).arg(i + 1));
        }
        connection->info().setStatus(statuses()[i % statuses().size()]);
        if (i % 2 == 0) connection->info().setControlStatus(ConnectionStatus::disconnected());
        list.push_back({connection});
    }
    return list;
}

// The window over the shared fixture models; the show's connections and the
// page's selection are put back when it closes.
class GalleryConnectionsWindow : public SettingsHome {
public:
    GalleryConnectionsWindow(AppCoordinator& coordinator, SceneViewModel& scene,
                             std::vector<EquatableConnection> previous, std::set<SettingsConnectionsItem> items)
        : SettingsHome(coordinator, scene), coordinator_(coordinator), scene_(scene), previous_(std::move(previous)),
          items_(std::move(items)) {}
    ~GalleryConnectionsWindow() override {
        scene_.setSettingsConnectionsItems(items_);
        coordinator_.portableSettings()->setConnections(previous_);
    }

private:
    AppCoordinator& coordinator_;
    SceneViewModel& scene_;
    std::vector<EquatableConnection> previous_;
    std::set<SettingsConnectionsItem> items_;
};

void selectOnly(SceneViewModel& scene, const std::vector<EquatableConnection>& list, std::size_t index) {
    if (index < list.size()) scene.setSettingsConnectionsItems({SettingsConnectionsItem::connection(list[index].id())});
}

const GalleryRegistration connectionsPage{GalleryScreen{
    QStringLiteral("settings-connections"),
    {QStringLiteral("empty"), QStringLiteral("every-kind"), QStringLiteral("many"), QStringLiteral("long-rtl"),
     QStringLiteral("several-selected")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        auto& scene = context.scene();
        auto previous = document.connections();
        auto items = scene.settingsConnectionsItems();
        std::vector<EquatableConnection> list;
        if (state == QLatin1String("every-kind")) {
            list = madeConnections(ConnectionTypeRegistry::registeredKinds().size());
        } else if (state == QLatin1String("many")) {
            list = madeConnections(100);
        } else if (state == QLatin1String("long-rtl")) {
            list = madeConnections(
                3, {QStringLiteral("Front of house lighting console in the upper circle, backup desk for the tour "
                                   "with a name long enough to run past the end of its row"),
                    QStringLiteral("\u05E7\u05D5\u05E0\u05E1\u05D5\u05DC\u05EA \u05EA\u05D0\u05D5\u05E8\u05D4 "
                                   "\u0645\u0646\u0635\u0629 \u0627\u0644\u0625\u0636\u0627\u0621\u0629"),
                    QStringLiteral("<b>Desk</b> & <i>Co</i>")});
        } else if (state == QLatin1String("several-selected")) {
            list = madeConnections(6);
        }
        document.setConnections(list);
        scene.setSettingsSidebarItem(SettingsRootItem::connections);
        scene.setSettingsConnectionsItems({});
        if (state == QLatin1String("every-kind") || state == QLatin1String("long-rtl")) selectOnly(scene, list, 0);
        if (state == QLatin1String("many")) selectOnly(scene, list, 42);
        if (state == QLatin1String("several-selected")) {
            std::set<SettingsConnectionsItem> several;
            for (std::size_t i = 1; i < 4; ++i) several.insert(SettingsConnectionsItem::connection(list[i].id()));
            scene.setSettingsConnectionsItems(std::move(several));
        }
        return std::make_unique<GalleryConnectionsWindow>(context.coordinator(), scene, std::move(previous),
                                                          std::move(items));
    },
    QSize(1000, 640),
}};

const GalleryRegistration addMenu{GalleryScreen{
    QStringLiteral("add-connection-menu"),
    {QStringLiteral("typical")},
    [](GalleryContext& context, const QString&) -> std::unique_ptr<QWidget> {
        return std::make_unique<AddConnectionMenu>(context.scene(), *context.coordinator().portableSettings());
    },
    QSize(),
}};

// The found devices of every family that finds some, over a network that
// found nothing.
const GalleryRegistration discoveryMenu{GalleryScreen{
    QStringLiteral("discovery-menu"),
    {QStringLiteral("typical")},
    [](GalleryContext& context, const QString&) -> std::unique_ptr<QWidget> {
        return std::make_unique<DiscoveryMenu>(context.scene(), *context.coordinator().portableSettings());
    },
    QSize(),
}};

} // namespace
} // namespace kestrin
