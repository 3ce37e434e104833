#pragma once

#include "families/absolute/widgets/AbsoluteWidgetParts.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Absolute cue widget: fills the widget's template
// from the connection's cue data and hands a new layer over only when the
// text changed; the placeholder while the connection is unassigned or
// disabled. Widget handler queue after construction.
class AbsoluteCueWidgetHandler : public CueRecordTextHandler<AbsolutePlaybacks, AbsoluteCueProvider>,
                                 public WidgetAbsoluteCueHandler {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    std::vector<std::int64_t> observedPlaybacks() const override { return values().numbers; }
    void update(const AbsoluteCueProvider& cueProvider) override { showCue(cueProvider); }
    std::optional<QString> componentValue(int rawValue, const AbsoluteCueProvider& cue) const override;

    static const QString& noPendingWarning();
};

} // namespace kestrin
