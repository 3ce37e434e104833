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
class EmtechCueWidgetHandler : public CueValuesTextHandler<EmtechCueValues>, public WidgetEmtechCueHandler {
public:
    EmtechCueWidgetHandler(const EmtechCueHandlerSettings& settings, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> composition);

    WidgetEmtechCueData emtechData() const override { return values(); }
    void update(const EmtechCue& cue) override;

    QString fillTemplate(const EmtechCue& cue) const;
};

} // namespace kestrin
