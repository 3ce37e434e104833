// The custom-osc connection editor and widget editor in the gallery, in the
// states every OSC variable family is drawn in.
#include "families/customosc/views/CustomOSCConnectionEditor.h"
#include "families/customosc/views/CustomOSCWidgetEditor.h"
#include "views/connections/OSCVariableEditorGallery.h"

namespace kestrin {
namespace {

const gallery::OSCVariableScreens<CustomOSCFamily, CustomOSCConnectionEditor, CustomOSCWidgetEditor, CustomOSCWidget>
    screens(QStringLiteral("connection-editor-custom-osc"), QStringLiteral("custom-osc-widget-editor"), "/show/cue");

} // namespace
} // namespace kestrin
