#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/absolute/widgets/AbsoluteWidgetParts.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

#include <QString>

#include <optional>

namespace kestrin {

// The live renderer of one Absolute cue widget: fills the widget's template
// from the connection's cue data and hands a new layer over only when the
// text changed; the placeholder while the connection is unassigned or
// disabled. Widget handler queue after construction.
class AbsoluteCueWidgetHandler : public WidgetTextHandler, public WidgetAbsoluteCueHandler {
public:
    AbsoluteCueWidgetHandler(const AbsoluteCueHandlerSettings& settings, const Resolution& resolution,
                             std::weak_ptr<WidgetHandlerHost> composition);

    // Takes the widget's settings again and shows the waiting text.
    void configure(const AbsoluteCueHandlerSettings& settings, const Resolution& resolution);

    std::vector<std::int64_t> observedPlaybacks() const override { return playbacks_; }
    void update(const AbsoluteCueProvider& cueProvider) override;

    const QString& formatterText() const { return formatter_.formatterText(); }
    // The text of one data piece; none for a piece without one.
    std::optional<QString> componentValue(int rawValue, const AbsoluteCueProvider& cue) const;
    QString fillTemplate(const AbsoluteCueProvider& cue) const;

    static const QString& noPendingWarning();

private:
    void apply(const AbsoluteCueHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    std::vector<std::int64_t> playbacks_;
};

} // namespace kestrin
