#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/CueListTextWidget.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/eos/model/WidgetEosCueHandler.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrin {

// What an Eos widget shows in place of its data: the unassigned text, or the
// bare label of the connection's status ("Disabled").
QString eosPlaceholderText(const WidgetHandlerConnectionCondition& condition);

// The live renderer of one Eos cue widget: fills the widget's template from
// the active cue of its list and hands a new layer over only when the text
// changed. Widget handler queue after construction.
class EosCueWidgetHandler : public WidgetTextHandler, public WidgetEosCueHandler {
public:
    EosCueWidgetHandler(const CueListWidgetHandlerSettings& settings, const Resolution& resolution,
                        std::weak_ptr<WidgetHandlerHost> composition);

    // Takes the widget's settings again and shows the waiting text.
    void configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution);

    std::int64_t cueList() const override { return cueList_; }
    void update(std::optional<EosCue> cue, std::function<void()> completion) override;

    const QString& formatterText() const { return formatter_.formatterText(); }
    const QString& formatterCustomLabel() const { return formatter_.formatterCustomLabel(); }

    // The text of one data piece for a cue; none for a piece without one.
    std::optional<QString> componentValue(int rawValue, const EosCue& cue) const;
    // The template with each data token replaced by its value; other text
    // and inserted values are left as they are.
    QString fillTemplate(const EosCue& cue) const;
    // The text an update with this cue would show.
    QString textFor(const std::optional<EosCue>& cue) const;

    static const QString& noActiveWarning();
    static const QString& noConnectionWarning();

protected:
    QString placeholderText(const WidgetHandlerConnectionCondition& condition) const override;

private:
    void apply(const CueListWidgetHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    std::int64_t cueList_ = 1;
};

} // namespace kestrin
