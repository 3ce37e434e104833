#pragma once

#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Emtech cue widget: fills the widget's template
// from the cue the connection picks for it and hands a new layer over only
// when the text changed; the placeholder while the connection is unassigned
// or disabled. Widget handler queue after construction.
class EmtechCueWidgetHandler : public CueRecordTextHandler<EmtechCueValues, EmtechCue>, public WidgetEmtechCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    WidgetEmtechCueData emtechData() const override { return values(); }
    void update(const EmtechCue& cue) override { showCue(cue); }
    std::optional<QString> componentValue(int rawValue, const EmtechCue& cue) const override;
};

} // namespace kestrin
