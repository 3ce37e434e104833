// The LTC widget editor in the gallery: over one widget, over a mixed
// selection of two, with a long label, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/TimecodeEditorSheets.h"
#include "families/ltc/views/LTCWidgetEditor.h"

namespace kestrin {
namespace {

const GalleryRegistration editor{GalleryScreen{
    QStringLiteral("ltc-widget-editor"), timecodeEditorSheetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<LTCWidgetEditor>(timecodeSheetWidgets<LTCWidget>(
            state, ltcCustomComponents(), TimecodeWidgetStyle::ltc_hhmmssFFfr, TimecodeWidgetStyle::tc_hhmmssFF));
    },
    {}}};

} // namespace
} // namespace kestrin
