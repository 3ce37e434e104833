// The disguise connection editor and widget editor in the gallery, in the
// states every OSC variable family is drawn in.
#include "app/AppCoordinator.h"
#include "families/disguise/views/DisguiseConnectionEditor.h"
#include "families/disguise/views/DisguiseWidgetEditor.h"
#include "views/connections/ConnectionEditorSheet.h"
#include "views/connections/OSCVariableEditorGallery.h"
#include "views/gallery/GalleryRegistry.h"

namespace kestrin {
namespace {

const GalleryRegistration connectionEditor(GalleryScreen{
    QStringLiteral("connection-editor-disguise"), gallery::oscVariableConnectionStates(),
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return connectionEditorSheet(gallery::oscVariableConnection<DisguiseFamily>(state, "/d3/showcontrol/trackname"),
                                     [&](DisguiseConnection& connection) {
                                         return new DisguiseConnectionEditor(
                                             connection, *context.coordinator().networkModel(), &context.scene());
                                     });
    },
    QSize(640, 1100)});

const GalleryRegistration widgetEditor(GalleryScreen{
    QStringLiteral("disguise-widget-editor"), gallery::variablePatternWidgetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<DisguiseWidgetEditor>(gallery::variablePatternWidgets<DisguiseWidget>(state));
    },
    {}});

} // namespace
} // namespace kestrin
