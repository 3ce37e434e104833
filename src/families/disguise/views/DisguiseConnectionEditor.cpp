#include "families/disguise/views/DisguiseConnectionEditor.h"

#include "families/disguise/model/DisguiseTexts.h"
#include "views/connections/ConnectionEditorMaker.h"

namespace kestrin {

DisguiseConnectionEditor::DisguiseConnectionEditor(DisguiseConnection& connection, NetworkModel& networkModel,
                                             SceneViewModel* scene, QWidget* parent)
    : OSCVariableConnectionEditor(connection, networkModel, scene,
                                  {QStringLiteral("disguiseConnectionEditor"), false,
                                   [](std::int64_t number) { return Texts::connectionDisguiseAddressLabel(number).resolved(); },
                                   localized("CONNECTION_DISGUISE_ADDRESS_PLACEHOLDER")},
                                  parent) {}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::disguise, connectionEditorMaker<DisguiseConnection, DisguiseConnectionEditor>());
} // namespace

} // namespace kestrin
