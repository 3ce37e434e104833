#include "families/midi/widgets/MIDIShowControlWidget.h"

namespace kestrin {

const WidgetComponentFamily& midiShowControlCustomComponents() {
    static const auto family = showControlComponentFamily("MIDIShowControlCustomComponent");
    return family;
}

const WidgetKindDescription& MIDIShowControlWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MIDIShowControlWidget, MIDIShowControlWidgetHandler>({
        .components = &midiShowControlCustomComponents(),
        .defaultPieces = showControlDefaultPieces(),
        .storedKeys = {"customLabel", "dataFormat", "contextLabels"},
        .formFields = showControlFields<MIDIShowControlWidget>(
            "WIDGET_MIDI_DISPLAY_FORMAT_LABEL", "WIDGET_MIDI_DISPLAY_FORMAT_TEXT_LABEL",
            "WIDGET_MIDI_DISPLAY_FORMAT_HEX_LABEL", "WIDGET_MIDI_CONTEXT_LABELS_LABEL"),
    });
    return d;
}

std::shared_ptr<MIDIShowControlWidget> MIDIShowControlWidget::fromLegacy(const LegacyWidget& legacy,
                                                                         ResolutionPreset preset) {
    const auto& d = description();
    ShowControlValues values;
    QString label;
    if (legacy.midi) {
        label = legacy.midi->customLabel;
        values.dataFormat = legacy.midi->dataFormat == MIDIShowControlDataFormat::hex ? MIDIShowControlDataFormat::hex
                                                                                      : MIDIShowControlDataFormat::text;
        values.contextLabels = legacy.midi->contextLabels;
    }
    return std::make_shared<MIDIShowControlWidget>(
        legacyParts(legacy, staticKind, preset, *d.components, legacy.customStyleComponents), std::move(label), values);
}

namespace {
const WidgetKindRegistry::Registration registration(MIDIShowControlWidget::entry());
} // namespace

} // namespace kestrin
