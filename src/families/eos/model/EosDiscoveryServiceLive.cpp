/*
 * Discovery runs as a loop between two queues and the main thread. The heartbeat queue only keeps
 * time and posts each beat to the main thread, which prunes the consoles, matches the sockets to
 * the host's interfaces and posts the listen and send work to the delegate queue. Replies gather
 * in the inbox under its mutex and return to the main thread to be recorded. The helpers reach the
 * service through weak pointers set in make, so a call that arrives after its end does nothing.
 */
#include "families/eos/model/EosDiscoveryServiceLive.h"

#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosLog.h"
#include "models/network/osc/OSCPacketView.h"

#include <algorithm>
#include <mutex>

namespace kestrin {

// The heartbeat chain, on the heartbeat queue. It holds the service only
// weakly and never takes it there, so the service always ends on the main
// thread.
struct EosDiscoveryServiceLive::Heartbeat : std::enable_shared_from_this<Heartbeat> {
    std::shared_ptr<SerialQueue> queue;
    std::chrono::milliseconds interval{};
    std::weak_ptr<EosDiscoveryServiceLive> service;
    std::shared_ptr<WorkItem> task; // on the queue

    // Posts a beat at once and then arms the timer, so the first beat does not wait for the
    // interval. With the default of 5000 ms, beats are posted at about 0, 5 and 10 s.
    void schedule() {
        postToMain(service, [service = service] {
            if (const auto alive = service.lock()) alive->heartbeat();
        });
        // A second start replaces the pending beat instead of doubling the chain.
        if (task) task->cancel();
        // The timer holds the chain weakly, so a pending beat does not keep it alive.
        task = queue->asyncAfter(interval, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->schedule();
        });
    }

    // Must run on the heartbeat queue, since task has no lock. Before the first schedule there is
    // no task and nothing happens.
    void cancel() {
        if (task) task->cancel();
    }
};

// The reply servers' delegate, on the delegate queue. Replies come from any
// host: each is checked here, and a burst is folded per (interface, host) into
// a bounded batch that reaches the main thread in one hop.
class EosDiscoveryServiceLive::Inbox : public UDPServerDelegate {
public:
    // The newest reply of one host on one interface. A console heard on two interfaces makes two
    // entries.
    struct Pending {
        QString interface;
        QString host;
        EosDiscovery::Reply reply;
    };

    std::weak_ptr<EosDiscoveryServiceLive> service;

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override {
        // Checked before parsing, so an oversized datagram costs no decoding.
        if (datagram.size() > EosDiscovery::maxReplySize) return;
        const auto view = viewOSCPacket(datagram);
        if (!view) return;
        const auto reply = EosDiscovery::parseReply(view->toPacket());
        if (!reply) return;
        Pending entry{QString::fromStdString(server.interface().value_or(std::string())),
                      QString::fromStdString(sender.address().to_string()), *reply};
        bool post = false;
        {
            std::lock_guard lock(mutex_);
            const auto same = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
                return p.interface == entry.interface && p.host == entry.host;
            });
            // The newest reply wins. Replies from hosts A, B and A before the main thread runs
            // leave two entries, A with its second reply. Once the batch is full, new hosts are
            // dropped but those already in it still update.
            if (same != pending_.end()) {
                same->reply = std::move(entry.reply);
            } else if (pending_.size() < EosDiscovery::maxConsoles) {
                pending_.push_back(std::move(entry));
            }
            // Only the first reply since the last take posts a hop; later ones join the batch that
            // hop will collect. The post itself is made after the lock is released.
            post = !posted_;
            posted_ = true;
        }
        if (post) {
            postToMain(service, [service = service] {
                if (const auto alive = service.lock()) alive->takeReplies();
            });
        }
    }

    // A server that closed listens again at the next heartbeat.
    void didClose(UDPServer&, const std::optional<std::error_code>&) override {}

    // The flag and the batch change under one lock. If the flag were cleared separately after the
    // batch was taken, a reply in between could wait in the batch with no hop posted for it.
    std::vector<Pending> take() {
        std::lock_guard lock(mutex_);
        posted_ = false;
        return std::exchange(pending_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Pending> pending_;
    bool posted_ = false;
};

std::shared_ptr<EosDiscoveryServiceLive> EosDiscoveryServiceLive::make() { return make(Settings{}); }

// The weak pointers need an existing shared owner, so they are set here and not in the
// constructor. They must be in place before start.
std::shared_ptr<EosDiscoveryServiceLive> EosDiscoveryServiceLive::make(Settings settings) {
    std::shared_ptr<EosDiscoveryServiceLive> service(new EosDiscoveryServiceLive(std::move(settings)));
    service->heartbeat_->service = service;
    service->inbox_->service = service;
    return service;
}

EosDiscoveryServiceLive::EosDiscoveryServiceLive(Settings settings)
    : settings_(std::move(settings)), heartbeatQueue_(SerialQueue::make(heartbeatQueueLabel)),
      delegateQueue_(SerialQueue::make(delegateQueueLabel)), heartbeat_(std::make_shared<Heartbeat>()),
      inbox_(std::make_shared<Inbox>()) {
    heartbeat_->queue = heartbeatQueue_;
    heartbeat_->interval = settings_.heartbeat;
}

// The sync returns once cancel has run behind whatever was queued earlier, so no timer armed by an
// earlier start stays pending.
EosDiscoveryServiceLive::~EosDiscoveryServiceLive() {
    for (const auto& pair : interfaces_) pair.server->close();
    heartbeatQueue_->sync([heartbeat = heartbeat_] { heartbeat->cancel(); });
}

void EosDiscoveryServiceLive::setNetworkModel(NetworkModel* model) { networkModel_ = model; }

void EosDiscoveryServiceLive::start() {
    heartbeatQueue_->async([heartbeat = heartbeat_] { heartbeat->schedule(); });
}

// The interface pairs and the console list are kept. After a later start, updateInterfaces listens
// again on the servers that are not listening.
void EosDiscoveryServiceLive::stop() {
    for (const auto& pair : interfaces_) pair.server->close();
    // The heartbeat queue never waits for the main thread.
    heartbeatQueue_->sync([heartbeat = heartbeat_] { heartbeat->cancel(); });
}

std::int64_t EosDiscoveryServiceLive::discoveredConsolesCount() const {
    return static_cast<std::int64_t>(consoles_.consoles().size());
}

QDateTime EosDiscoveryServiceLive::now() const {
    return settings_.now ? settings_.now() : QDateTime::currentDateTime();
}

// The order matters: interfaces come before the request, so a new interface is asked in the same
// beat, and the sequence advances last, so the first request is judged with sequence 0.
void EosDiscoveryServiceLive::heartbeat() {
    if (consoles_.dropStale(now())) consolesAssigned();
    updateInterfaces();
    sendDiscoveryRequest();
    sequence_ = EosDiscovery::nextSequence(sequence_);
    Q_EMIT sequenceChanged();
}

void EosDiscoveryServiceLive::updateInterfaces() {
    auto* model = networkModel_.data();
    if (!model) return;
    const auto& hosts = model->interfaces();
    const auto serves = [](const DiscoveryInterface& pair, const std::string& name) {
        const auto served = pair.server->interface();
        return served && *served == name;
    };

    const auto before = interfaces_.size();
    // The predicate also closes the server it drops. It is applied once per element, so each
    // dropped server is closed once here.
    std::erase_if(interfaces_, [&](const DiscoveryInterface& pair) {
        const bool offered = std::any_of(hosts.begin(), hosts.end(),
                                         [&](const NetworkInterface& host) { return serves(pair, host.name); });
        if (!offered) pair.server->close();
        return !offered;
    });
    bool changed = interfaces_.size() != before;

    for (const auto& host : hosts) {
        // Must stay ahead of the code below, which dereferences the broadcast address.
        if (!host.broadcastAddress || host.family != NetworkInterface::Family::ipv4) continue;
        const auto found = std::find_if(interfaces_.begin(), interfaces_.end(),
                                        [&](const DiscoveryInterface& pair) { return serves(pair, host.name); });
        if (found != interfaces_.end()) {
            // A changed broadcast address only redirects the client; the pair stays and
            // discoveryInterfacesChanged is not emitted for it.
            if (found->client->host() != *host.broadcastAddress) found->client->setHost(*host.broadcastAddress);
            if (!found->server->isListening()) listen(*found);
            continue;
        }
        DiscoveryInterface pair;
        pair.server = std::make_shared<UDPServer>(host.name, settings_.replyPort, inbox_, delegateQueue_);
        // Set before listening, because the servers of all interfaces use the same reply port.
        pair.server->enablePortReuse();
        pair.client = std::make_shared<EosDiscoveryClient>(host.name, *host.broadcastAddress, settings_.requestPort,
                                                           delegateQueue_);
        interfaces_.push_back(pair);
        changed = true;
        listen(pair);
    }
    if (changed) Q_EMIT discoveryInterfacesChanged();
}

// On the delegate queue, ahead of any request sent after it, so that a reply
// never finds its server still closed.
void EosDiscoveryServiceLive::listen(const DiscoveryInterface& pair) {
    // The task owns the server and client, so both outlive a pair erased before it runs. A failure
    // is caught and logged here, and a later beat retries while the server is not listening.
    delegateQueue_->async([server = pair.server, client = pair.client] {
        try {
            server->listen(false);
        } catch (const std::exception&) {
            const auto& name = client->interface();
            Log::eosDiscoveryStartFailed(name ? std::optional<std::string_view>(*name) : std::nullopt);
        }
    });
}

bool EosDiscoveryServiceLive::shouldDiscover() const {
    // Calling an empty std::function throws, so both are tested before either is called.
    if (!networkModel_ || !conditions_.recording || !conditions_.activeDisplay) return false;
    return EosDiscovery::shouldDiscover(conditions_.recording(), conditions_.activeDisplay(), sequence_);
}

void EosDiscoveryServiceLive::sendDiscoveryRequest() {
    if (!shouldDiscover()) return;
    // The reply port is constant, so the request is encoded once. The send tasks share the
    // immutable bytes, which stay alive until the last task is done.
    if (!request_) {
        request_ = std::make_shared<const std::vector<std::uint8_t>>(
            encodeOSCPacket(OSCPacket{EosDiscovery::request(settings_.replyPort)}));
    }
    for (const auto& pair : interfaces_) {
        // A send that fails is ignored: the next heartbeat tries again.
        delegateQueue_->async([client = pair.client, bytes = request_] { client->send(*bytes); });
    }
}

void EosDiscoveryServiceLive::takeReplies() {
    const QDateTime at = now();
    bool added = false;
    for (const auto& entry : inbox_->take()) {
        const auto* listed = consoles_.find(entry.interface, entry.host);
        if (!listed) {
            // Skips this entry only: later ones in the batch may belong to consoles already
            // listed.
            if (consoles_.consoles().size() >= EosDiscovery::maxConsoles) continue;
            consoles_.record(entry.interface, entry.host, entry.reply, at);
            added = true;
            continue;
        }
        // A copy, because record may change or move the entry that listed points to; for the same
        // reason it is looked up again afterwards.
        const EosDiscovery::Console previous = *listed;
        consoles_.record(entry.interface, entry.host, entry.reply, at);
        const auto* updated = consoles_.find(entry.interface, entry.host);
        if (updated->name != previous.name || updated->version != previous.version ||
            updated->lastOnline != previous.lastOnline)
            Q_EMIT consoleChanged(updated->id);
    }
    // One list change is announced for the whole batch, however many consoles joined.
    if (added) consolesAssigned();
}

void EosDiscoveryServiceLive::consolesAssigned() {
    Q_EMIT discoveredConsolesChanged();
    if (auto* model = networkModel_.data()) model->updateDiscoveredDevicesCount();
}

} // namespace kestrin
