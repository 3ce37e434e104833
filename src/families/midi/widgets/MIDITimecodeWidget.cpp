#include "families/midi/widgets/MIDITimecodeWidget.h"

namespace kestrin {

const WidgetComponentFamily& midiTimecodeCustomComponents() {
    static const auto family = timecodeComponentFamily("MIDITimecodeCustomComponent", false);
    return family;
}

const WidgetKindDescription& MIDITimecodeWidget::description() {
    static const auto d = WidgetKindDescription::handledBy<MIDITimecodeWidget, MIDITimecodeWidgetHandler>({
        .components = &midiTimecodeCustomComponents(),
        .defaultPieces = defaultPieces(),
        .storedKeys = {"style", "customLabel"},
        .storedCustomLabel = StoredCustomLabel::mayBeAbsent,
    });
    return d;
}

const std::array<TimecodeWidgetStyle, 8>& MIDITimecodeWidget::legacyStyles() {
    using S = TimecodeWidgetStyle;
    static const std::array<S, 8> styles{S::tc_hhmmssFF,   S::mtc_hhmmssFF,   S::smpte_hhmmssFF,
                                         S::tc_hhmmssFFfr, S::mtc_hhmmssFFfr, S::smpte_hhmmssFFfr,
                                         S::ltc_hhmmssFF,  S::ltc_hhmmssFFfr};
    return styles;
}

namespace {
const WidgetKindRegistry::Registration registration(MIDITimecodeWidget::entry());
} // namespace

} // namespace kestrin
