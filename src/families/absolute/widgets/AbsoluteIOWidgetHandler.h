#pragma once

#include "models/layout/widgets/CueIOTextWidget.h"
#include "families/absolute/widgets/AbsoluteIOWidget.h"
#include "families/absolute/model/WidgetAbsoluteHandlers.h"

namespace kestrin {

// The live renderer of one Absolute I/O widget, fed the controller's variables.
class AbsoluteIOWidgetHandler : public CueIOTextHandler, public WidgetAbsoluteIOHandler {
public:
    using CueIOTextHandler::CueIOTextHandler;

    std::vector<QString> observedVariableNames() const override { return names(); }
    void update(const AbsoluteIOVariables& ioVariables) override { showData(textFor(ioVariables)); }

    // The text an update with this table shows while the connection is usable.
    QString textFor(const AbsoluteIOVariables& ioVariables) const {
        return stateText(ioVariables, enabledText(), disabledText(), unknownText());
    }

    static const QString& enabledText();
    static const QString& disabledText();
    static const QString& unknownText();
};

} // namespace kestrin
