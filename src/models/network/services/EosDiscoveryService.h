#pragma once

#include <cstdint>
#include <functional>

namespace kestrin {

class NetworkModel;

// The application-wide Eos console discovery, as far as the network model
// drives it; the Eos family fills it in.
class EosDiscoveryService {
public:
    virtual ~EosDiscoveryService() = default;
    virtual void setNetworkModel(NetworkModel* model) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::int64_t discoveredConsolesCount() const = 0;
};

// What the discovery asks of the application before each request; the
// coordinator fills it in. Read on the main thread. An empty function (the
// application is gone) sends nothing.
struct EosDiscoveryConditions {
    // Whether a recording is in progress, read under the recording model's state lock.
    std::function<bool()> recording;
    // Whether the window the operator picks consoles in is in front.
    std::function<bool()> activeDisplay;
};

} // namespace kestrin
