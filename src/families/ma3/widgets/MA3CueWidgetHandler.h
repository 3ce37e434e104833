#pragma once

#include "families/ma3/model/WidgetMA3Handlers.h"
#include "families/ma3/widgets/MA3WidgetParts.h"

#include <QString>

#include <optional>

namespace kestrin {

// One sequence state pushed to a cue widget, with where it is.
struct MA3SequencePush {
    std::int64_t dataPool = 0;
    std::int64_t sequence = 0;
    std::optional<MA3Sequence> state; // none: switched off
};

// The live renderer of one grandMA3 cue widget: fills the widget's template
// from the sequence state the connection pushes and hands a new layer over
// only when the text changed; the placeholder while the connection is
// unassigned or disabled. Console texts are bounded before they are drawn.
// A reconfiguration shows the waiting text until the next push. Widget
// handler queue after construction.
class MA3CueWidgetHandler : public CueRecordTextHandler<MA3CueChoice, MA3SequencePush>, public WidgetMA3CueFeed {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    WidgetMA3CueData ma3Data() const override { return values().data(); }
    void update(std::int64_t dataPool, std::int64_t sequence, const std::optional<MA3Sequence>& state) override;
    // None for a title, a delimiter, a piece the widget writes itself or an unknown number.
    std::optional<QString> componentValue(int rawValue, const MA3SequencePush& push) const override;

    static const QString& noActiveWarning();
};

} // namespace kestrin
