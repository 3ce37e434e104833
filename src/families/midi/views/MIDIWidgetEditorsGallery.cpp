// The MIDI widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/TimecodeEditorSheets.h"
#include "families/midi/views/MIDIWidgetEditors.h"

namespace kestrin {
namespace {

const GalleryRegistration showControlEditor{GalleryScreen{
    QStringLiteral("midi-show-control-widget-editor"), timecodeEditorSheetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MIDIShowControlWidgetEditor>(
            showControlSheetWidgets<MIDIShowControlWidget>(state, midiShowControlCustomComponents()));
    },
    {}}};

const GalleryRegistration timecodeEditor{GalleryScreen{
    QStringLiteral("midi-timecode-widget-editor"), timecodeEditorSheetStates(),
    [](GalleryContext&, const QString& state) {
        return widgetEditorSheet<MIDITimecodeWidgetEditor>(timecodeSheetWidgets<MIDITimecodeWidget>(
            state, midiTimecodeCustomComponents(), TimecodeWidgetStyle::mtc_hhmmssFFfr, TimecodeWidgetStyle::tc_hhmmssFF));
    },
    {}}};

} // namespace
} // namespace kestrin
