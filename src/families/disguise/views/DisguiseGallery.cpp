// The disguise connection editor and widget editor in the gallery, in the
// states every OSC variable family is drawn in.
#include "families/disguise/views/DisguiseConnectionEditor.h"
#include "families/disguise/views/DisguiseWidgetEditor.h"
#include "views/connections/OSCVariableEditorGallery.h"

namespace kestrin {
namespace {

const gallery::OSCVariableScreens<DisguiseFamily, DisguiseConnectionEditor, DisguiseWidgetEditor, DisguiseWidget>
    screens(QStringLiteral("connection-editor-disguise"), QStringLiteral("disguise-widget-editor"),
            "/d3/showcontrol/trackname");

} // namespace
} // namespace kestrin
