#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Emtech cue widget: fills the widget's template
// from the cue the connection picks for it and hands a new layer over only
// when the text changed; the placeholder while the connection is unassigned
// or disabled. Widget handler queue after construction.
class EmtechCueWidgetHandler : public WidgetTextHandler, public WidgetEmtechCueHandler {
public:
    EmtechCueWidgetHandler(const EmtechCueHandlerSettings& settings, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> composition);
    // Takes the widget's settings again and shows the waiting text.
    void configure(const EmtechCueHandlerSettings& settings, const Resolution& resolution);

    WidgetEmtechCueData emtechData() const override { return emtech_; }
    void update(const EmtechCue& cue) override;

    const QString& formatterText() const { return formatter_.formatterText(); }
    QString fillTemplate(const EmtechCue& cue) const;

private:
    void apply(const EmtechCueHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    WidgetEmtechCueData emtech_;
};

} // namespace kestrin
