#include "families/disguise/views/DisguiseConnectionEditor.h"

#include "app/AppCoordinator.h"
#include "families/disguise/model/DisguiseTexts.h"
#include "views/connections/ConnectionEditors.h"
#include "views/settings/SettingsPages.h"

namespace kestrin {

DisguiseConnectionEditor::DisguiseConnectionEditor(DisguiseConnection& connection, NetworkModel& networkModel,
                                             SceneViewModel* scene, QWidget* parent)
    : OSCVariableConnectionEditor(connection, networkModel, scene,
                                  {QStringLiteral("disguiseConnectionEditor"), false,
                                   [](std::int64_t number) { return Texts::connectionDisguiseAddressLabel(number).resolved(); },
                                   localized("CONNECTION_DISGUISE_ADDRESS_PLACEHOLDER")},
                                  parent) {}

namespace {
const ConnectionEditors::Registration registration(
    ConnectionKind::disguise, [](SettingsContext& context, Connection& connection, QWidget* parent) -> QWidget* {
        auto* typed = dynamic_cast<DisguiseConnection*>(&connection);
        auto* network = context.coordinator.networkModel();
        if (!typed || !network) return nullptr;
        return new DisguiseConnectionEditor(*typed, *network, &context.scene, parent);
    });
} // namespace

} // namespace kestrin
