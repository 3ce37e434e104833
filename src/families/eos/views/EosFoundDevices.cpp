// The found Eos consoles on the connections screen: a submenu of the found
// devices, and the list under an Eos connection's form.
#include "families/eos/model/EosConnection.h"
#include "families/eos/views/EosConsolesList.h"
#include "families/eos/views/EosConsolesMenu.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/FoundDevicesViews.h"

namespace kestrin {
namespace {

const FoundDevicesViews::Registration registration(
    ConnectionKind::eos,
    [](SceneViewModel& scene, PortableSettings& document, QWidget* parent) -> FoundDevicesMenu* {
        return new EosConsolesMenu(scene, document, parent);
    },
    [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* eos = dynamic_cast<EosConnection*>(&connection);
        return eos ? new EosConsolesList(context.portableSettings, *eos, parent) : nullptr;
    });

} // namespace
} // namespace kestrin
