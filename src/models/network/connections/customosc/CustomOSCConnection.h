#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/osc/OSCHelpers.h"
#include "models/network/connections/OSCVariableConnection.h"

#include <string>
#include <vector>

namespace kestrin {

// A user-defined OSC input: values received on the connection's address
// variables feed the custom OSC widgets.
struct CustomOSCFamily {
    static constexpr ConnectionKind kind = ConnectionKind::customOSC;
    static constexpr const char* defaultNameKey = "CONNECTION_CUSTOM_OSC_DEFAULT_NAME";
    static constexpr const char* queueLabel = QueueLabels::customOSCConnectionHandler;

    struct Arguments {
        std::vector<OSCArgument> arguments;
        std::vector<std::string> pathArguments;
        friend bool operator==(const Arguments&, const Arguments&) = default;
    };
};

extern template class OSCVariableConnection<CustomOSCFamily>;
using CustomOSCConnection = OSCVariableConnection<CustomOSCFamily>;

} // namespace kestrin
