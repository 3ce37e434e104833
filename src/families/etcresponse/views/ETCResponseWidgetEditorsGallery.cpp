// The ETC Response widget editors in the gallery: over one widget, over a
// mixed selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/TimecodeEditorSheets.h"
#include "families/etcresponse/views/ETCResponseWidgetEditors.h"

namespace kestrin {
namespace {

const GalleryRegistration showControlEditor{GalleryScreen{
    QStringLiteral("etc-response-show-control-widget-editor"), timecodeEditorSheetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<ETCResponseShowControlWidgetEditor>(
            showControlSheetWidgets<ETCResponseShowControlWidget>(state, etcResponseShowControlCustomComponents()));
    },
    {}}};

const GalleryRegistration timecodeEditor{GalleryScreen{
    QStringLiteral("etc-response-timecode-widget-editor"), timecodeEditorSheetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<ETCResponseTimecodeWidgetEditor>(timecodeSheetWidgets<ETCResponseTimecodeWidget>(
            state, etcResponseTimecodeCustomComponents(), TimecodeWidgetStyle::smpte_hhmmssFFfr,
            TimecodeWidgetStyle::mtc_hhmmssFF));
    },
    {}}};

} // namespace
} // namespace kestrin
