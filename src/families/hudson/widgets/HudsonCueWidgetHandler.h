#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/hudson/widgets/HudsonWidgetParts.h"
#include "families/hudson/model/WidgetHudsonHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Hudson cue widget: fills the widget's template
// from the cue the connection hands it and hands a new layer over only when
// the text changed; the placeholder while the connection is unassigned or
// disabled. Widget handler queue after construction.
class HudsonCueWidgetHandler : public WidgetTextHandler, public WidgetHudsonCueHandler {
public:
    HudsonCueWidgetHandler(const HudsonHandlerSettings& settings, const Resolution& resolution,
                           std::weak_ptr<WidgetHandlerHost> composition);

    // Takes the widget's settings again and shows the waiting text.
    void configure(const HudsonHandlerSettings& settings, const Resolution& resolution);

    std::optional<QString> playback() const override { return playback_; }
    void update(const HudsonCueProvider& cue) override;

    const QString& formatterText() const { return formatter_.formatterText(); }
    // The text of one data piece; none for a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const HudsonCueProvider& cue) const;
    QString fillTemplate(const HudsonCueProvider& cue) const;

private:
    void apply(const HudsonHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    std::optional<QString> playback_;
};

} // namespace kestrin
