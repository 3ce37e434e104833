#pragma once

#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/WidgetHandler.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

namespace kestrin {

// The live renderer of one Absolute I/O widget: one entry per watched name,
// each the widget's template filled with the name and its state, joined with
// ", "; drawn only when the text changed. Widget handler queue after
// construction.
class AbsoluteIOWidgetHandler : public WidgetTextHandler, public WidgetAbsoluteIOHandler {
public:
    AbsoluteIOWidgetHandler(const AbsoluteIOHandlerSettings& settings, const Resolution& resolution,
                            std::weak_ptr<WidgetHandlerHost> composition);
    void configure(const AbsoluteIOHandlerSettings& settings, const Resolution& resolution);

    std::vector<QString> observedVariableNames() const override { return names_; }
    void update(const AbsoluteIOVariables& ioVariables) override;

    // The text an update with this table shows while the connection is usable.
    QString textFor(const AbsoluteIOVariables& ioVariables) const;

    static const QString& enabledText();
    static const QString& disabledText();
    static const QString& unknownText();

private:
    void apply(const AbsoluteIOHandlerSettings& settings, const Resolution& resolution);

    WidgetHandlerTextFormatter formatter_;
    std::vector<QString> names_;
};

} // namespace kestrin
