#pragma once

#include "families/sts/model/WidgetSTSHandlers.h"
#include "families/sts/widgets/STSWidgetParts.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one STS cue widget: fills the widget's template from
// the cue the connection hands it and hands a new layer over only when the
// text changed; the placeholder while the connection is unassigned or
// disabled. A plain-text cue leaves the playback, number and state empty.
// Widget handler queue after construction.
class STSCueWidgetHandler : public CueRecordTextHandler<STSPlaybackChoice, STSCueProvider>,
                            public WidgetSTSCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    std::optional<QString> playback() const override { return values().followed(); }
    void update(const STSCueProvider& cue) override { showCue(cue); }
    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const STSCueProvider& cue) const override;
};

} // namespace kestrin
