#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "families/absolute/model/AbsoluteMessages.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <QHash>
#include <vector>

namespace kestrin {

// The input/output variables of the last datagram, by name.
using AbsoluteIOVariables = QHash<QString, AbsoluteIOVariable>;

// What an Absolute connection feeds to the widget handlers bound to it.
// Every call runs on the widget handler queue (ConnectionWidgetFeeds::queue),
// with copies of the connection's data.

// The cue and elapsed widgets: fed the cue data when it carries one of the
// playbacks they observe.
class WidgetAbsoluteCueHandler : public ConnectionWidgetFeed {
public:
    // The observed playback numbers, in the widget's order.
    virtual std::vector<std::int64_t> observedPlaybacks() const = 0;
    virtual void update(const AbsoluteCueProvider& cueProvider) = 0;
};

// The elapsed widget also takes the last transition when the widgets are
// refreshed, before the cue data itself.
class WidgetAbsoluteElapsedHandler : public WidgetAbsoluteCueHandler {
public:
    using WidgetAbsoluteCueHandler::update;
    virtual void update(const AbsoluteCueProvider& cue, const std::optional<AbsoluteCueTransition>& previousTransition) = 0;
};

// The input/output widget: fed the variables when one of its names is there.
class WidgetAbsoluteIOHandler : public ConnectionWidgetFeed {
public:
    virtual std::vector<QString> observedVariableNames() const = 0;
    virtual void update(const AbsoluteIOVariables& ioVariables) = 0;
};

} // namespace kestrin
