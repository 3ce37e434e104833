#include "families/midi/widgets/MIDITimecodeWidget.h"

namespace kestrin {

const WidgetComponentFamily& midiTimecodeCustomComponents() {
    static const auto family = timecodeComponentFamily("MIDITimecodeCustomComponent", false);
    return family;
}

const WidgetKindDescription& MIDITimecodeWidget::description() {
    static const auto d = describedWith<MIDITimecodeWidgetHandler>(midiTimecodeCustomComponents());
    return d;
}

namespace {
const WidgetKindRegistry::Registration registration(MIDITimecodeWidget::entry());
} // namespace

} // namespace kestrin
