#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/osc/OSCHelpers.h"
#include "models/network/connections/OSCVariableConnection.h"
#include "families/customosc/model/CustomOSCAddressMatching.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// A user-defined OSC input: values received on the connection's address
// variables feed the custom OSC widgets.
struct CustomOSCFamily {
    static constexpr ConnectionKind kind = ConnectionKind::customOSC;
    static constexpr const char* titleKey = "CONNECTION_CUSTOM_OSC_TITLE";
    static constexpr const char* methodLabelKey = "CONNECTION_CUSTOM_OSC_METHOD_LABEL";
    static constexpr const char* queueLabel = QueueLabels::customOSCConnectionHandler;
    // A TCP server logs its listening as a UDP server does.
    static constexpr bool logsTCPServerListening = true;
    // Its lines write a status with its text only.
    static constexpr bool logsShowErrorFlag = false;
    // Its disconnected statuses show the error text itself.
    static constexpr bool disconnectedShowsError = true;
    // Its TCP client leaves the interface to the system; only the server binds to it.
    static constexpr bool tcpClientOnInterface = false;
    static constexpr std::int64_t defaultPort = 5003;
    // Every variable starts on it, and a stored list too short is filled with it.
    static constexpr const char* fillerAddress = "/kestrin/address";
    static std::string defaultAddress(std::size_t) { return fillerAddress; }

    // A variable keeps the arguments of every message at or below its
    // address, and the components past its own.
    using Arguments = OSCVariableValues;
    static std::optional<OSCVariableValues> match(const OSCAddressVariable& variable, const OSCMessage& message) {
        return CustomOSCAddressMatching::match(variable, message);
    }
};

extern template class OSCVariableConnection<CustomOSCFamily>;
using CustomOSCConnection = OSCVariableConnection<CustomOSCFamily>;

} // namespace kestrin
