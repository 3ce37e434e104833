#pragma once

#include "families/ma2/model/WidgetMA2Handlers.h"
#include "families/ma2/widgets/MA2WidgetParts.h"

#include <QString>

#include <optional>

namespace kestrin {

// One cue pushed to a cue widget, with the executor it ran on.
struct MA2CuePush {
    MA2Cue cue;
    std::optional<MA2Executor> executor;
};

// The live renderer of one grandMA2 cue widget: fills the widget's template
// from the cue the connection pushes and hands a new layer over only when
// the text changed; the placeholder while the connection is unassigned or
// disabled. A reconfiguration shows the waiting text until the next push.
// Widget handler queue after construction.
class MA2CueWidgetHandler : public CueRecordTextHandler<MA2ExecutorChoice, MA2CuePush>, public WidgetMA2CueFeed {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    WidgetMA2CueData ma2Data() const override { return values(); }
    void update(const MA2Cue& cue, const std::optional<MA2Executor>& executor) override;
    // None for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const MA2CuePush& push) const override;
};

} // namespace kestrin
