#pragma once

#include "models/network/services/ConsoleDiscoveryService.h"

#include <functional>

namespace kestrin {

// What the discovery asks of the application before each request; the
// coordinator fills it in. Read on the main thread. An empty function (the
// application is gone) sends nothing.
struct EosDiscoveryConditions {
    // Whether a recording is in progress, read under the recording model's state lock.
    std::function<bool()> recording;
    // Whether the window the operator picks consoles in is in front.
    std::function<bool()> activeDisplay;
};

// The application-wide Eos console discovery: driven by the network model
// like every family's, and asked by the application whether to send.
class EosDiscoveryService : public ConsoleDiscoveryService {
public:
    virtual void setConditions(EosDiscoveryConditions conditions) = 0;
};

} // namespace kestrin
