// The found QLab workspaces on the connections screen: a submenu of the
// found devices, and the list under a QLab connection's form.
#include "families/qlab/model/QLabConnection.h"
#include "families/qlab/model/QLabService.h"
#include "families/qlab/views/QLabDiscoveryViews.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"
#include "views/settings/SettingsPages.h"
#include "views/settings/connections/FoundDevicesViews.h"

namespace kestrin {
namespace {

const FoundDevicesViews::Registration registration(
    ConnectionKind::qLab,
    [](SceneViewModel& scene, PortableSettings& document, QWidget* parent) -> FoundDevicesMenu* {
        return new QLabServersMenu(scene, document, parent);
    },
    [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* qLab = dynamic_cast<QLabConnection*>(&connection);
        if (!qLab) return nullptr;
        auto* network = context.portableSettings.networkModel();
        return new QLabServersList(network ? network->service<QLabService>() : nullptr, qLab, parent);
    });

} // namespace
} // namespace kestrin
