#pragma once

#include "families/ma3/model/WidgetMA3Handlers.h"
#include "families/ma3/widgets/MA3WidgetParts.h"

#include <optional>

namespace kestrin {

// One master pushed to a master widget.
struct MA3MasterPush {
    MA3MasterAddress address;
    MA3Master master;
};

// The live renderer of one grandMA3 master widget: fills the widget's
// template from the master the connection pushes (the waiting text while the
// master has no value) and hands a new layer over only when the text
// changed; the placeholder while the connection is unassigned or disabled.
// A reconfiguration shows the waiting text until the next push. Widget
// handler queue after construction.
class MA3MasterWidgetHandler : public CueRecordTextHandler<MA3MasterChoice, MA3MasterPush>, public WidgetMA3MasterFeed {
public:
    using CueRecordTextHandler::CueRecordTextHandler;

    WidgetMA3MasterData ma3Data() const override { return values().data(); }
    void update(const MA3MasterAddress& address, const MA3Master& master) override;
    // None for a piece the widget writes itself, a title, a delimiter or an unknown number.
    std::optional<QString> componentValue(int rawValue, const MA3MasterPush& push) const override;

private:
    void show(const MA3MasterPush& push);
};

} // namespace kestrin
