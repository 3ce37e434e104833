#pragma once

#include <cstdint>

namespace kestrin {

class NetworkModel;

// A family's application-wide discovery of consoles, as far as the network
// model drives it: handed the model when it starts, cleared when it stops.
// The family fills it in; the network model never names the family. Main
// thread.
class ConsoleDiscoveryService {
public:
    virtual ~ConsoleDiscoveryService() = default;
    virtual void setNetworkModel(NetworkModel* model) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::int64_t discoveredConsolesCount() const = 0;
};

} // namespace kestrin
