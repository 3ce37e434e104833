#pragma once

#include "models/network/ConnectionKind.h"
#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/osc/OSCArgument.h"
#include "models/network/osc/OSCPacket.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrin {

// What an OSC variable connection keeps of the last message that matched one
// of its address variables: the arguments as received, and the address
// components past the variable's own (none for an exact match).
struct OSCVariableValues {
    std::vector<OSCArgument> arguments;
    std::vector<std::string> extraParts;
    friend bool operator==(const OSCVariableValues&, const OSCVariableValues&) = default;
};

// Variable id to its values, over every variable of one connection.
using OSCVariableTable = std::map<std::int64_t, OSCVariableValues>;

// The widget handlers an OSC variable connection of kind K feeds: each says
// which variables its pattern reads, and is handed the whole table when one
// of them changed. On the widget handler queue only.
template <ConnectionKind K>
class OSCVariableWidgetFeed : public ConnectionWidgetFeed {
public:
    virtual std::vector<std::int64_t> referencedVariables() const = 0;
    virtual void update(const OSCVariableTable& variables) = 0;
};

// Where the connections of kind K hand the messages under "/kestrin": the
// OSC actions. A family's wiring unit provides it to the network model; it
// may be empty. Called on the handlers' class queue; it only enqueues.
template <ConnectionKind K>
struct OSCVariableActionsInputs {
    std::function<void(OSCMessage)> oscActions;
};

} // namespace kestrin
