#pragma once

#include "families/prg/model/WidgetPRGHandlers.h"
#include "families/prg/widgets/PRGCueWidget.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one PRG cue widget: fills the widget's template from
// the cue the connection hands it (every packet, repeats included) and hands
// a new layer over only when the text changed; the placeholder while the
// connection is unassigned or disabled. Keeps no cue. Widget handler queue
// after construction.
class PRGCueWidgetHandler : public CueRecordTextHandler<CueNoValues, PRGCueProvider>, public WidgetPRGCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    void update(const PRGCueProvider& cue) override { showCue(cue); }
    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const PRGCueProvider& cue) const override;
};

} // namespace kestrin
