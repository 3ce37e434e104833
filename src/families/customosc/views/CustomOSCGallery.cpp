// The custom-osc connection editor and widget editor in the gallery, in the
// states every OSC variable family is drawn in.
#include "app/AppCoordinator.h"
#include "families/customosc/views/CustomOSCConnectionEditor.h"
#include "families/customosc/views/CustomOSCWidgetEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/connections/OSCVariableEditorGallery.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

const GalleryRegistration connectionEditor(GalleryScreen{
    QStringLiteral("connection-editor-custom-osc"), gallery::oscVariableConnectionStates(),
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(gallery::oscVariableConnection<CustomOSCFamily>(state, "/show/cue"),
                                     [&](CustomOSCConnection& connection) {
                                         return new CustomOSCConnectionEditor(
                                             connection, *context.coordinator().networkModel(), &context.scene());
                                     });
    },
    QSize(640, 1100)});

const GalleryRegistration widgetEditor(GalleryScreen{
    QStringLiteral("custom-osc-widget-editor"), gallery::variablePatternWidgetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<CustomOSCWidgetEditor>(gallery::variablePatternWidgets<CustomOSCWidget>(state));
    },
    {}});

} // namespace
} // namespace kestrin
