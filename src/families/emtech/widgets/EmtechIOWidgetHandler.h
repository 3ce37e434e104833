#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

namespace kestrin {

// The live renderer of one Emtech input/output widget: one entry per
// watched axis, each the widget's template filled with the name and its
// state, joined with ", "; drawn only when the text changed. Widget handler
// queue after construction.
class EmtechIOWidgetHandler : public WidgetTextHandler, public WidgetEmtechIOHandler {
public:
    EmtechIOWidgetHandler(const EmtechIOHandlerSettings& settings, const Resolution& resolution,
                          std::weak_ptr<WidgetHandlerHost> composition);
    void configure(const EmtechIOHandlerSettings& settings, const Resolution& resolution);

    std::vector<QString> observedAxisNames() const override { return names_; }
    void update(const EmtechAxes& axes) override;

    // The text an update with these axes shows while the connection is usable.
    QString textFor(const EmtechAxes& axes) const;

    static const QString& enabledText();
    static const QString& disabledText();
    static const QString& unknownText();

private:
    void apply(const EmtechIOHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    std::vector<QString> names_;
};

} // namespace kestrin
