#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "families/digico/model/DiGiCoMessages.h"
#include "families/digico/model/DiGiCoOSCPeer.h"
#include "families/digico/model/DiGiCoStore.h"
#include "foundation/LogRepeatFilter.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"
#include "models/network/ConnectionStatus.h"

#include <QUuid>

#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kestrin {

class DiGiCoConnection;

struct DiGiCoEngineTimings {
    using Duration = std::chrono::nanoseconds;
    Duration heartbeatInterval = std::chrono::seconds(10);
    Duration heartbeatTimeout = std::chrono::seconds(20);
    Duration queryInterval = std::chrono::milliseconds(20);
    std::int64_t queryBatchSize = 16;
    Duration syncCheckInterval = std::chrono::seconds(3);
    std::int64_t maximumSyncAttempts = 3;
    Duration updateInterval = std::chrono::milliseconds(16);
    Duration recallTimeout = std::chrono::seconds(2);

    friend bool operator==(const DiGiCoEngineTimings&, const DiGiCoEngineTimings&) = default;
};

// What the engine needs of the connection's settings.
struct DiGiCoEngineConfiguration {
    // None: listen on every interface.
    std::optional<std::string> interface;
    std::string hostname;
    std::uint16_t sendPort = 0;
    std::uint16_t receivePort = 0;

    static DiGiCoEngineConfiguration from(const DiGiCoConnection& connection);
    friend bool operator==(const DiGiCoEngineConfiguration&, const DiGiCoEngineConfiguration&) = default;
};

struct DiGiCoEngineState {
    bool isRunning = false;
    bool isConsoleReplying = false;
    ConnectionStatus status = ConnectionStatus::initialized();

    friend bool operator==(const DiGiCoEngineState&, const DiGiCoEngineState&) = default;
};

// Talks to one DiGiCo console over OSC on UDP: asks it for everything the
// widgets show, at a steady pace, keeps a mirror of what it reported,
// notices when it stops answering or falls out of step, and hands the
// changes, coalesced and numbered, to its sink.
//
// Replies are untrusted: a packet that holds nothing recognised is no sign
// of life; values of channels outside the reported inventory, overlong texts
// and malformed packets change nothing beyond what the grammar allows and
// are logged at a limited rate; the query queue holds each query once and
// is bounded, so no reply can grow it without limit.
//
// Threads: all state lives on the engine's own queue
// "app.kestrinhq.Kestrin.DiGiCoConsoleEngine" (one per engine, on a thread
// of its own), where the peer's notifications arrive and the jobs run. The
// public operations post there and return at once; states go to the state
// receiver on that queue.
class DiGiCoConsoleEngine : public DiGiCoOSCPeerDelegate, public std::enable_shared_from_this<DiGiCoConsoleEngine> {
public:
    static constexpr const char* queueLabel = QueueLabels::digicoConsoleEngine;
    // More pending queries than every channel of every bus needs are refused.
    static constexpr std::size_t maximumPendingQueries = 4 * 5 * DiGiCoMessages::maximumChannelCount + 64;

    using Clock = std::function<std::chrono::nanoseconds()>;
    using StateReceiver = std::function<void(const DiGiCoEngineState&)>;

    struct Query {
        std::string address;
        std::optional<std::int32_t> argument;
        friend auto operator<=>(const Query&, const Query&) = default;
    };

    // A queue with a thread of its own, for an engine and the queues it
    // hands work to at a high rate (its store's), so that the hand-off
    // wakes no other thread.
    static std::shared_ptr<SerialQueue> makeQueue();
    // On the queue given (from makeQueue()), else on a new one.
    static std::shared_ptr<DiGiCoConsoleEngine> make(QUuid connectionId, DiGiCoEngineTimings timings,
                                                     std::shared_ptr<DiGiCoUpdateSink> sink, StateReceiver states,
                                                     Clock clock = {}, std::shared_ptr<SerialQueue> queue = nullptr);
    ~DiGiCoConsoleEngine() override;

    // Each posted to the engine's queue, run in call order.
    void start(const DiGiCoEngineConfiguration& configuration);
    void startPeer();
    void stop();

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }
    // For tests and benchmarks: runs on the engine's queue and waits.
    void inspect(const std::function<void(const DiGiCoConsoleEngine&)>& look) const;
    const DiGiCoConsole& console() const { return console_; }
    const DiGiCoConsole& reported() const { return reported_; }
    std::optional<std::uint16_t> boundPort() const { return peer_ ? peer_->boundPort() : std::nullopt; }
    bool isInventoryMissing() const { return isInventoryMissing_; }
    std::size_t pendingQueryCount() const { return pendingQueries_.size(); }
    std::uint64_t refusedCount() const { return refused_; }

    // The peer's notifications, on the queue.
    void peerDidReceive(DiGiCoOSCPeer& peer, std::span<const std::uint8_t> datagram,
                        const asio::ip::udp::endpoint& sender) override;
    void peerDidClose(DiGiCoOSCPeer& peer, const std::optional<std::error_code>& error) override;

    DiGiCoConsoleEngine(QUuid connectionId, DiGiCoEngineTimings timings, std::shared_ptr<DiGiCoUpdateSink> sink,
                        StateReceiver states, Clock clock, std::shared_ptr<SerialQueue> queue);

private:
    using Instant = std::chrono::nanoseconds;

    // Life cycle and transport, on the queue.
    void startNow(const DiGiCoEngineConfiguration& configuration);
    void startPeerNow();
    void resetState();
    void clearConsole();
    void startHeartbeat();
    void heartbeatTick();
    void sendHeartbeatProbe();
    void publishState(const ConnectionStatus& status);

    // Replies and updates.
    void receive(std::span<const std::uint8_t> datagram, const asio::ip::address& sender);
    void apply(const DiGiCoMessage& message);
    // Both mirrors' next channels are looked for from scratch again.
    void forgetChannelHints();
    void applyConsoleName(const std::string& name);
    void applySessionFilename(const std::string& name);
    void applyChannelCount(DiGiCoBusType busType, std::int64_t count);
    void applyCurrentSnapshot(std::int64_t index);
    void applySnapshotName(std::int64_t index, std::int64_t number, const std::string& name);
    template <class T>
    void applyChannel(DiGiCoBusType busType, std::int64_t number, std::optional<T> DiGiCoChannel::*field, const T& value);
    void beginRecall(std::optional<std::int64_t> index);
    void endRecall();
    void markChanged(const DiGiCoStateKey& key);
    void scheduleUpdate();
    void flushUpdate();
    void refuse(std::string_view reason);
    void noteTextCut();

    // Queries and the synchronisation check.
    void appendQuery(Query query);
    void queueBootstrapQueries();
    void queueKnownChannelQueries();
    void queueChannelQueries(DiGiCoBusType busType, const std::vector<std::int64_t>& numbers);
    void queueConsoleStateQueries();
    void resetSyncState();
    void startQueryPump();
    void pumpStep();
    bool sendQueryBatch();
    void startSyncCheck();
    void checkSync();
    void reportMissingInventory();
    void send(const Query& query);

    Instant now() const { return clock_(); }

    const QUuid connectionId_;
    const DiGiCoEngineTimings timings_;
    const std::shared_ptr<DiGiCoUpdateSink> sink_;
    const StateReceiver states_;
    const Clock clock_;
    const std::shared_ptr<SerialQueue> queue_;

    std::shared_ptr<DiGiCoOSCPeer> peer_;
    std::shared_ptr<RepeatingTimer> heartbeatTask_;
    std::optional<Instant> lastReceived_;
    std::optional<Instant> lastSent_;
    bool isConsoleReplying_ = false;
    std::optional<DiGiCoEngineState> publishedState_;
    DiGiCoConsole console_;
    DiGiCoConsole reported_;
    // Where the next channel of each mirror is looked for first: replies
    // come in channel order. Valid while one datagram's channel replies are
    // applied; end() otherwise.
    std::map<DiGiCoStateKey, DiGiCoChannel>::iterator consoleHint_ = console_.channels.end();
    std::map<DiGiCoStateKey, DiGiCoChannel>::iterator reportedHint_ = reported_.channels.end();
    DiGiCoMessages::Reading reading_;
    const std::shared_ptr<DiGiCoConsolePool> updateCopies_ = DiGiCoConsolePool::make();
    DiGiCoStateKeys changedKeys_;
    std::uint64_t updateSequence_ = 0;
    // One timer for every coalescing window, armed at the window's first
    // change; on the queue's loop (its thread is one).
    asio::steady_timer updateTimer_;
    bool isUpdateArmed_ = false;
    std::deque<Query> pendingQueries_;
    std::set<Query> pendingSet_;
    std::shared_ptr<WorkItem> queryTask_;
    std::shared_ptr<WorkItem> syncCheckTask_;
    std::map<DiGiCoStateKey, std::int64_t> syncAttempts_;
    bool isRecalling_ = false;
    std::optional<std::int64_t> outstandingSnapshotIndex_;
    std::shared_ptr<WorkItem> recallTimeoutTask_;
    std::int64_t bootstrapAttempts_ = 0;
    std::int64_t consoleStateAttempts_ = 0;
    bool isInventoryMissing_ = false;

    std::optional<asio::ip::address> currentSender_;
    LogRepeatFilter refusals_;
    std::uint64_t refused_ = 0;
};

} // namespace kestrin
