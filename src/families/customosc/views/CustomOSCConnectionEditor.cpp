#include "families/customosc/views/CustomOSCConnectionEditor.h"

#include "families/customosc/model/CustomOSCTexts.h"
#include "views/connections/ConnectionEditorMaker.h"

namespace kestrin {

CustomOSCConnectionEditor::CustomOSCConnectionEditor(CustomOSCConnection& connection, NetworkModel& networkModel,
                                             SceneViewModel* scene, QWidget* parent)
    : OSCVariableConnectionEditor(connection, networkModel, scene,
                                  {QStringLiteral("customOSCConnectionEditor"), true,
                                   [](std::int64_t number) { return Texts::connectionCustomOscAddressLabel(number).resolved(); },
                                   localized("CONNECTION_CUSTOM_OSC_ADDRESS_PLACEHOLDER"), true},
                                  parent) {}

namespace {
const ConnectionEditors::Registration
    registration(ConnectionKind::customOSC, connectionEditorMaker<CustomOSCConnection, CustomOSCConnectionEditor>());
} // namespace

} // namespace kestrin
