// The Hudson widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/NamedPlaybackEditorSheets.h"
#include "families/hudson/views/HudsonWidgetEditors.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("hudson-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<HudsonCueWidgetEditor>(
            namedPlaybackCueSheetWidgets<HudsonCueWidget, HudsonCueCustomComponent>(state));
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("hudson-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<HudsonElapsedWidgetEditor>(
            namedPlaybackElapsedSheetWidgets<HudsonElapsedWidget, HudsonElapsedCustomComponent>(state));
    },
    {}}};

} // namespace
} // namespace kestrin
