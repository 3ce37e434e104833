#pragma once

#include "models/network/automation/AutomationConnectionInput.h"

namespace kestrin {

// A position input: the editors reach its tracked-point store through it.
class AutomationConnectionHandler {
public:
    virtual ~AutomationConnectionHandler() = default;
    virtual AutomationConnectionInput& automationInput() = 0;
};

} // namespace kestrin
