#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/osc/OSCHelpers.h"
#include "models/network/connections/OSCVariableConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// A user-defined OSC input: values received on the connection's address
// variables feed the custom OSC widgets.
struct CustomOSCFamily {
    static constexpr ConnectionKind kind = ConnectionKind::customOSC;
    static constexpr const char* titleKey = "CONNECTION_CUSTOM_OSC_TITLE";
    static constexpr const char* queueLabel = QueueLabels::customOSCConnectionHandler;
    static constexpr std::int64_t defaultPort = 5003;
    // Every variable starts on it, and a stored list too short is filled with it.
    static constexpr const char* fillerAddress = "/kestrin/address";
    static std::string defaultAddress(std::size_t) { return fillerAddress; }

    struct Arguments {
        std::vector<OSCArgument> arguments;
        std::vector<std::string> pathArguments;
        friend bool operator==(const Arguments&, const Arguments&) = default;
    };
};

extern template class OSCVariableConnection<CustomOSCFamily>;
using CustomOSCConnection = OSCVariableConnection<CustomOSCFamily>;

} // namespace kestrin
