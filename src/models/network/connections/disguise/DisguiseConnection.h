#pragma once

#include "foundation/QueueLabels.h"
#include "models/network/osc/OSCHelpers.h"
#include "models/network/connections/OSCVariableConnection.h"

#include <vector>

namespace kestrin {

// A disguise media server input: values received on the connection's address
// variables feed the disguise widgets.
struct DisguiseFamily {
    static constexpr ConnectionKind kind = ConnectionKind::disguise;
    static constexpr const char* defaultNameKey = "CONNECTION_DISGUISE_DEFAULT_NAME";
    static constexpr const char* queueLabel = QueueLabels::disguiseConnectionHandler;

    using Arguments = std::vector<OSCArgument>;
};

extern template class OSCVariableConnection<DisguiseFamily>;
using DisguiseConnection = OSCVariableConnection<DisguiseFamily>;

} // namespace kestrin
