#pragma once

#include "models/network/ConnectionKind.h"

#include <QIcon>
#include <QMenu>
#include <QUuid>

#include <functional>
#include <vector>

namespace kestrin {

class Connection;
class PortableSettings;
class SceneViewModel;
struct SettingsContext;

// A family's submenu of the found-devices menus: the devices its discovery
// found. Choosing one has the document make a connection for it, which is
// then selected and announced. Main thread.
class FoundDevicesMenu : public QMenu {
    Q_OBJECT
public:
    FoundDevicesMenu(SceneViewModel& scene, PortableSettings& document, QWidget* parent = nullptr);

    SceneViewModel& scene() const { return scene_; }
    PortableSettings& document() const { return document_; }

Q_SIGNALS:
    // A found device became a connection, which is now selected.
    void connectionAdded(const QUuid& id);

protected:
    // Selects the new connection on the connections page, then announces it.
    void added(const QUuid& id);

private:
    SceneViewModel& scene_;
    PortableSettings& document_;
};

// The icon of a connection kind in the connections screen's menus.
QIcon connectionKindMenuIcon(ConnectionKind kind, const QColor& tint);

// The connections screen's found devices, filled by the families that find
// devices, each from a file of its own so that the screen names no family:
// a submenu for the add-connection menus, and sections shown under a
// connection's form (the found devices it may be pointed at).
namespace FoundDevicesViews {
using MenuMaker = std::function<FoundDevicesMenu*(SceneViewModel& scene, PortableSettings& document, QWidget* parent)>;
// None when the family has nothing to show for this connection.
using SectionMaker = std::function<QWidget*(SettingsContext& context, Connection& connection, QWidget* parent)>;

struct Registration {
    // Either maker may be empty.
    Registration(ConnectionKind kind, MenuMaker menu, SectionMaker section);
};

// The registered submenus' makers, in the order of their kinds.
std::vector<MenuMaker> menuMakers();
// The maker of a kind's sections; none when its family registered none.
const SectionMaker* sectionMaker(ConnectionKind kind);
} // namespace FoundDevicesViews

} // namespace kestrin
