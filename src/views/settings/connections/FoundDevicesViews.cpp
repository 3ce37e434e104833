#include "views/settings/connections/FoundDevicesViews.h"

#include "app/ui/SceneViewModel.h"
#include "views/common/ConnectionStatusStyle.h"

#include <map>

namespace kestrin {

FoundDevicesMenu::FoundDevicesMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent)
    : QMenu(parent), scene_(scene), document_(document) {}

void FoundDevicesMenu::added(const QUuid& id) {
    scene_.setSettingsConnectionsItems({SettingsConnectionsItem::connection(id)});
    Q_EMIT connectionAdded(id);
}

QIcon connectionKindMenuIcon(ConnectionKind kind, const QColor& tint) {
    return QIcon(ConnectionStatusStyle::kindImage(kind, tint, QSize(40, 20)));
}

namespace FoundDevicesViews {

namespace {
struct Makers {
    MenuMaker menu;
    SectionMaker section;
};

std::map<ConnectionKind, Makers>& table() {
    static std::map<ConnectionKind, Makers> makers;
    return makers;
}
} // namespace

Registration::Registration(ConnectionKind kind, MenuMaker menu, SectionMaker section) {
    table()[kind] = Makers{std::move(menu), std::move(section)};
}

std::vector<MenuMaker> menuMakers() {
    std::vector<MenuMaker> makers;
    for (const auto& [kind, entry] : table())
        if (entry.menu) makers.push_back(entry.menu);
    return makers;
}

const SectionMaker* sectionMaker(ConnectionKind kind) {
    const auto found = table().find(kind);
    return found == table().end() || !found->second.section ? nullptr : &found->second.section;
}

} // namespace FoundDevicesViews

} // namespace kestrin
