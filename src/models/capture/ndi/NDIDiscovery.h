#pragma once

#include "models/capture/ndi/NDITaskQueue.h"
#include "platform/NdiApi.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

// One sender seen by the finder. Equal by uniqueId alone. The library record's
// texts belong to the finder and are valid only until its next listing.
struct NDIDiscoverySource {
    QString uniqueId; // the sender's NDI name
    QString name;     // the same name
    QString urlAddress;
    ndi::SourceRecord ndiSource;

    friend bool operator==(const NDIDiscoverySource& a, const NDIDiscoverySource& b) { return a.uniqueId == b.uniqueId; }
};

class NDIDiscovery;

// Told on the discovery queue; hop to your own thread before touching state.
class NDIDiscoveryDelegate {
public:
    virtual ~NDIDiscoveryDelegate() = default;
    virtual void didFindSource(NDIDiscovery& discovery, const NDIDiscoverySource& source) = 0;
    virtual void didLoseSource(NDIDiscovery& discovery, const NDIDiscoverySource& source) = 0;
};

// Polls one finder every 5 seconds on "app.kestrinhq.Kestrin.ndiDiscovery"
// and tells its delegate which senders came into view and which left it.
// The owner calls start, stop, pause, resume and lookup from its own thread,
// never from the discovery queue. All state below lives on the discovery
// queue; stop cancels, clears and destroys there in one step, so no poll ever
// sees a destroyed finder. Only one chain of polls runs at a time.
class NDIDiscovery : public std::enable_shared_from_this<NDIDiscovery> {
public:
    static constexpr auto pollInterval = std::chrono::seconds(5);

    NDIDiscovery(std::shared_ptr<ndi::NdiApi> api, std::shared_ptr<NDITaskQueue> queue);
    ~NDIDiscovery();

    void setDelegate(std::weak_ptr<NDIDiscoveryDelegate> delegate);

    void start();
    void stop();
    void pausePolling();
    void resumePolling();
    // The record of the sender with this unique ID in the last poll, or none.
    std::optional<ndi::SourceRecord> lookupSource(const QString& uniqueId);

    // The senders of the last poll (a copy made on the queue).
    std::vector<NDIDiscoverySource> sources();
    const std::shared_ptr<NDITaskQueue>& queue() const { return queue_; }

private:
    void poll(std::uint64_t generation);
    void submitPoll();

    const std::shared_ptr<ndi::NdiApi> api_;
    const std::shared_ptr<NDITaskQueue> queue_;
    // Queue state.
    ndi::Finder* finder_ = nullptr;
    std::shared_ptr<WorkItem> discoveryTask_;
    std::vector<NDIDiscoverySource> sources_; // a set by uniqueId, in the order first seen
    std::weak_ptr<NDIDiscoveryDelegate> delegate_;
    // A poll runs only while its generation is current; start, pause, resume
    // and stop move it on, which ends every older chain.
    std::uint64_t generation_ = 0;
};

} // namespace kestrin
