#pragma once

#include "models/network/services/NetworkService.h"

#include <cstdint>

namespace kestrin {

// A family's application-wide discovery of consoles, as far as the network
// model drives it: handed the model when it starts, cleared when it stops.
// The family fills it in; the network model never names the family. Main
// thread.
class ConsoleDiscoveryService : public NetworkService {
public:
    virtual void setNetworkModel(NetworkModel* model) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual std::int64_t discoveredConsolesCount() const = 0;

    void startWithNetwork(NetworkModel& model) final {
        setNetworkModel(&model);
        start();
    }
    void stopWithNetwork() final {
        setNetworkModel(nullptr);
        stop();
    }
    std::int64_t discoveredDevicesCount() const final { return discoveredConsolesCount(); }
};

} // namespace kestrin
