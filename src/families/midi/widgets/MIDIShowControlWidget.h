#pragma once

#include "families/midi/model/WidgetMIDIHandlers.h"
#include "models/layout/widgets/ShowControlTextWidget.h"

namespace kestrin {

// The last MIDI Show Control message a MIDI connection let through, as one
// line of the operator's pieces. Main thread.
class MIDIShowControlWidget : public DescribedShowControlWidget<MIDIShowControlWidget, WidgetKind::midiShowControl> {
    Q_OBJECT
public:
    static const WidgetKindDescription& description();
    // The oldest form's MIDI widget; one without its MIDI part takes a new
    // widget's custom label, data format and context labels.
    static std::shared_ptr<MIDIShowControlWidget> fromLegacy(const LegacyWidget& legacy, ResolutionPreset preset);

    using DescribedShowControlWidget::DescribedShowControlWidget;
};

// The live renderer of one MIDI Show Control widget. Widget handler queue
// after construction.
class MIDIShowControlWidgetHandler : public ShowControlTextHandler, public WidgetMIDIShowControlHandler {
public:
    using ShowControlTextHandler::ShowControlTextHandler;

    void update(const MIDIShowControl& message) override { showMessage(message); }
};

const WidgetComponentFamily& midiShowControlCustomComponents();

} // namespace kestrin
