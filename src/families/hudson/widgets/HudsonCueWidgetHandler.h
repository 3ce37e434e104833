#pragma once

#include "families/hudson/widgets/HudsonWidgetParts.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Hudson cue widget: fills the widget's template
// from the cue the connection hands it and hands a new layer over only when
// the text changed; the placeholder while the connection is unassigned or
// disabled. Widget handler queue after construction.
class HudsonCueWidgetHandler : public CueRecordTextHandler<HudsonPlaybackChoice, HudsonCueProvider>,
                               public WidgetHudsonCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    std::optional<QString> playback() const override { return values().followed(); }
    void update(const HudsonCueProvider& cue) override { showCue(cue); }
    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const HudsonCueProvider& cue) const override;
};

} // namespace kestrin
