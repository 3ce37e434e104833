#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/osc/OSCHelpers.h"
#include "models/network/connections/OSCVariableConnection.h"
#include "models/network/connections/OSCVariableValues.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// A disguise media server input: values received on the connection's address
// variables feed the disguise widgets.
struct DisguiseFamily {
    static constexpr ConnectionKind kind = ConnectionKind::disguise;
    static constexpr const char* titleKey = "CONNECTION_DISGUISE_TITLE";
    static constexpr const char* methodLabelKey = "ACTIONS_SOURCE_OSC_METHOD_LABEL";
    static constexpr const char* queueLabel = QueueLabels::disguiseConnectionHandler;
    // A TCP server that starts listening writes no line.
    static constexpr bool logsTCPServerListening = false;
    // Its lines write a disconnected status with whether its error is shown.
    static constexpr bool logsShowErrorFlag = true;
    // Its disconnected statuses never show the error text itself: the
    // status reads the common disconnected-with-error label.
    static constexpr bool disconnectedShowsError = false;
    // Its TCP client connects from the chosen interface.
    static constexpr bool tcpClientOnInterface = true;
    static constexpr std::int64_t defaultPort = 5002;
    // The show-control root; the variables past the named ones start on it,
    // and a stored list too short is filled with it.
    static constexpr const char* fillerAddress = "/d3/showcontrol";
    static std::string defaultAddress(std::size_t id) {
        static constexpr std::array<const char*, 6> named{
            "trackposition", "trackname", "currentsectionname", "nextsectionname", "sectionhint", "bpm"};
        return id < named.size() ? std::string(fillerAddress) + "/" + named[id] : std::string(fillerAddress);
    }

    // A variable takes only the messages at exactly its address; there are
    // no extra components.
    using Arguments = OSCVariableValues;
    static std::optional<OSCVariableValues> match(const OSCAddressVariable& variable, const OSCMessage& message) {
        if (message.address != variable.address()) return std::nullopt;
        return OSCVariableValues{message.arguments, {}};
    }
};

extern template class OSCVariableConnection<DisguiseFamily>;
using DisguiseConnection = OSCVariableConnection<DisguiseFamily>;

} // namespace kestrin
