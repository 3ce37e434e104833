#pragma once

#include "models/layout/widgets/CueIOTextWidget.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "families/emtech/model/WidgetEmtechHandlers.h"

namespace kestrin {

// The live renderer of one Emtech input/output widget, fed the controller's axes.
class EmtechIOWidgetHandler : public CueIOTextHandler, public WidgetEmtechIOHandler {
public:
    using CueIOTextHandler::CueIOTextHandler;

    std::vector<QString> observedAxisNames() const override { return names(); }
    void update(const EmtechAxes& axes) override { showData(textFor(axes)); }

    // The text an update with these axes shows while the connection is usable.
    QString textFor(const EmtechAxes& axes) const {
        return stateText(axes, enabledText(), disabledText(), unknownText());
    }

    static const QString& enabledText();
    static const QString& disabledText();
    static const QString& unknownText();
};

} // namespace kestrin
