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
class AbsoluteCueWidgetHandler : public CueValuesTextHandler<AbsolutePlaybacks>, public WidgetAbsoluteCueHandler {
public:
    AbsoluteCueWidgetHandler(const AbsoluteCueHandlerSettings& settings, const Resolution& resolution,
                             std::weak_ptr<WidgetHandlerHost> composition);

    std::vector<std::int64_t> observedPlaybacks() const override { return values().numbers; }
    void update(const AbsoluteCueProvider& cueProvider) override;

    // The text of one data piece; none for a piece without one.
    std::optional<QString> componentValue(int rawValue, const AbsoluteCueProvider& cue) const;
    QString fillTemplate(const AbsoluteCueProvider& cue) const;

    static const QString& noPendingWarning();
};

} // namespace kestrin
