#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "foundation/QueueLabels.h"
#include "foundation/SerialQueue.h"

#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrin {

// Where the engine hands its numbered updates.
class DiGiCoUpdateSink {
public:
    virtual ~DiGiCoUpdateSink() = default;
    // Applies on the sink's own queue, then calls done there.
    virtual void apply(DiGiCoUpdate update, std::function<void()> done) = 0;
};

// The last accepted console mirror of each connection. Keys of an update
// older than the newest that set them are dropped, so an update overtaken by
// a later one never writes back older values.
//
// Threads: all state lives on the store's own queue; every accepted change is
// handed to the change receiver there, in order.
class DiGiCoStore : public DiGiCoUpdateSink, public std::enable_shared_from_this<DiGiCoStore> {
public:
    static constexpr const char* queueLabel = QueueLabels::digicoStore;
    // Takes the change: each one carries a whole console mirror, shared.
    using ChangeReceiver = std::function<void(DiGiCoStoreChange)>;

    // On the queue given, else on one of its own.
    explicit DiGiCoStore(ChangeReceiver receiver = {}, std::shared_ptr<SerialQueue> queue = nullptr);

    void apply(DiGiCoUpdate update, std::function<void()> done) override;
    // The stored console of a connection, handed to result on the store's queue.
    void console(const QUuid& connectionId, std::function<void(std::optional<DiGiCoConsole>)> result) const;

    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // On the store's queue: the applying step itself; returns the accepted
    // change. Its keys are moved on, not copied.
    std::optional<DiGiCoStoreChange> applyNow(DiGiCoUpdate update);

private:
    const std::shared_ptr<SerialQueue> queue_;
    const ChangeReceiver receiver_;
    std::map<QUuid, DiGiCoConsole> consoles_;
    std::map<QUuid, std::map<DiGiCoStateKey, std::uint64_t>> sequences_;
    // The changes' consoles, copied from the stored one; one pool per
    // connection, so that a copy changes only in the keys accepted since.
    std::map<QUuid, std::shared_ptr<DiGiCoConsolePool>> copies_;
};

// Hands store changes to the widgets one batch at a time; changes that come
// meanwhile are merged into one pending batch (newest console, union of
// keys). Changes are submitted in order from one thread (the store's), the
// completion may come on another (the widget handler queue's): the state is
// guarded, and deliver is called outside the lock, one batch at a time.
class DiGiCoStoreChangeCoalescer : public std::enable_shared_from_this<DiGiCoStoreChangeCoalescer> {
public:
    using Deliver = std::function<void(DiGiCoStoreChange, std::function<void()> completion)>;

    explicit DiGiCoStoreChangeCoalescer(Deliver deliver) : deliver_(std::move(deliver)) {}

    void submit(DiGiCoStoreChange change);

    bool isDelivering() const;
    std::optional<DiGiCoStoreChange> pending() const;

private:
    // Under the lock: the next batch to deliver, marked in flight.
    std::optional<DiGiCoStoreChange> takeNext();
    void deliver(DiGiCoStoreChange change);

    const Deliver deliver_;
    mutable std::mutex mutex_;
    std::optional<DiGiCoStoreChange> pending_;
    bool isDelivering_ = false;
};

} // namespace kestrin
