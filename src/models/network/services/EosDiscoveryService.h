#pragma once

#include <cstdint>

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

} // namespace kestrin
