#include "families/customosc/views/CustomOSCConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/customosc/model/CustomOSCTexts.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

namespace kestrin {

CustomOSCConnectionEditor::CustomOSCConnectionEditor(CustomOSCConnection& connection, NetworkModel& networkModel,
                                             SceneViewModel* scene, QWidget* parent)
    : OSCVariableConnectionEditor(connection, networkModel, scene,
                                  {QStringLiteral("customOSCConnectionEditor"), true,
                                   [](std::int64_t number) { return Texts::connectionCustomOscAddressLabel(number).resolved(); },
                                   localized("CONNECTION_CUSTOM_OSC_ADDRESS_PLACEHOLDER")},
                                  parent) {}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::customOSC, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* typed = dynamic_cast<CustomOSCConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!typed || !network) return nullptr;
        return new CustomOSCConnectionEditor(*typed, *network, &context.scene, parent);
    });
} // namespace

} // namespace kestrin
