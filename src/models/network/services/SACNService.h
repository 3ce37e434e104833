#pragma once

#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/services/SACNOutputConnection.h"

#include <QPointer>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kestrin {

class NetworkModel;

// The sACN status output: transmits the status universe through an E1.31
// source. Only what the network model drives is declared here;
// SACNOutputService is the application's, over our own E1.31 source.
class SACNService {
public:
    static constexpr const char* heartbeatQueueLabel = QueueLabels::sACNServiceHeartbeat;
    // The source name field of an E1.31 packet holds 64 bytes with its end mark.
    static constexpr std::size_t maxSourceNameBytes = 63;

    virtual ~SACNService() = default;

    // The document's output connection; none once it is gone.
    virtual SACNOutputConnection* connection() const = 0;
    virtual const std::shared_ptr<SerialQueue>& heartbeatQueue() const = 0;

    // Begins transmitting and sets the output's status.
    virtual void start() = 0;
    virtual bool isTransmitting() const = 0;
    virtual void stopSource() = 0;
    // Runs on the heartbeat queue; true when no heartbeat was pending.
    virtual bool cancelHeartbeat() = 0;
    // The configured interface, or every interface when none is chosen.
    virtual void setInterface(const SACNOutputConnection& connection) = 0;
    // Universe, priority and per-slot priority, on the heartbeat queue.
    virtual void applySettings(const SACNOutputConnection& connection) = 0;
    // Applied at once, under the source's lock; the next packet carries it.
    virtual void setSourceName(const std::string& name) = 0;
    virtual std::string sourceName() const = 0;
};

// Makes the service for the output connection, with the component identifier
// and the source name (already cut to maxSourceNameBytes).
using SACNServiceFactory = std::function<std::shared_ptr<SACNService>(
    SACNOutputConnection& connection, NetworkModel& model, const QUuid& componentIdentifier,
    const std::string& sourceName)>;

} // namespace kestrin
