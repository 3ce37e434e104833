#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "models/network/ConnectionWidgetFeeds.h"

#include <QUuid>

namespace kestrin {

// What a DiGiCo connection feeds to the widget handlers bound to it. Called
// on the widget handler queue only, with copies of the console.
class WidgetDiGiCoHandler : public ConnectionWidgetFeed {
public:
    virtual QUuid digicoConnectionId() const = 0;
    // Whether the widget shows any piece of console state those keys name.
    virtual bool isAffected(const DiGiCoStateKeys& keys) const = 0;
    virtual void update(const DiGiCoConsole& console) = 0;
};

} // namespace kestrin
