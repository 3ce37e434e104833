#include "families/digico/model/DiGiCoStore.h"

#include <algorithm>

namespace kestrin {

DiGiCoStore::DiGiCoStore(ChangeReceiver receiver, std::shared_ptr<SerialQueue> queue)
    : queue_(queue ? std::move(queue) : SerialQueue::make(queueLabel)), receiver_(std::move(receiver)) {}

void DiGiCoStore::apply(DiGiCoUpdate update, std::function<void()> done) {
    queue_->async([weak = weak_from_this(), update = std::move(update), done = std::move(done)]() mutable {
        if (const auto self = weak.lock()) {
            if (auto change = self->applyNow(std::move(update)); change && self->receiver_)
                self->receiver_(std::move(*change));
        }
        if (done) done();
    });
}

void DiGiCoStore::console(const QUuid& connectionId,
                          std::function<void(std::optional<DiGiCoConsole>)> result) const {
    queue_->async([weak = std::weak_ptr<const DiGiCoStore>(weak_from_this()), connectionId, result = std::move(result)] {
        const auto self = weak.lock();
        if (!self) return;
        const auto found = self->consoles_.find(connectionId);
        result(found == self->consoles_.end() ? std::nullopt : std::optional<DiGiCoConsole>(found->second));
    });
}

std::optional<DiGiCoStoreChange> DiGiCoStore::applyNow(DiGiCoUpdate update) {
    auto& sequences = sequences_[update.connectionId];
    // The keys come in order: each map is walked once beside them, every
    // step from where the last key left it (a console sends every fader at
    // once). Mostly every key is accepted, and the update's own set is kept.
    DiGiCoStateKeys accepted;
    auto last = sequences.begin();
    const auto isAccepted = [&](const DiGiCoStateKey& k) {
        while (last != sequences.end() && last->first < k) ++last;
        return last == sequences.end() || last->first != k || last->second <= update.sequence;
    };
    auto at = std::find_if_not(update.keys.begin(), update.keys.end(), isAccepted);
    if (at == update.keys.end()) {
        accepted = std::move(update.keys);
    } else {
        accepted.insert(update.keys.begin(), at);
        for (++at; at != update.keys.end(); ++at)
            if (isAccepted(*at)) accepted.insert(accepted.end(), *at);
    }
    if (accepted.empty()) return std::nullopt;
    auto& stored = consoles_[update.connectionId];
    static const DiGiCoConsole none;
    const DiGiCoConsole& given = update.console ? *update.console : none;
    assignDiGiCoState(stored, given, accepted);
    auto sequence = sequences.begin();
    for (const auto& key : accepted) {
        while (sequence != sequences.end() && sequence->first < key) ++sequence;
        if (sequence != sequences.end() && sequence->first == key)
            (sequence++)->second = update.sequence;
        else
            sequence = std::next(sequences.emplace_hint(sequence, key, update.sequence));
    }
    auto& copies = copies_[update.connectionId];
    if (!copies) copies = DiGiCoConsolePool::make();
    auto copy = copies->copy(stored, accepted);
    return DiGiCoStoreChange{update.connectionId, std::move(accepted), std::move(copy)};
}

void DiGiCoStoreChangeCoalescer::submit(DiGiCoStoreChange change) {
    std::optional<DiGiCoStoreChange> next;
    {
        std::lock_guard lock(mutex_);
        if (pending_) {
            pending_->connectionId = change.connectionId;
            pending_->console = std::move(change.console);
            pending_->keys.merge(change.keys);
        } else {
            pending_ = std::move(change);
        }
        next = takeNext();
    }
    if (next) deliver(std::move(*next));
}

bool DiGiCoStoreChangeCoalescer::isDelivering() const {
    std::lock_guard lock(mutex_);
    return isDelivering_;
}

std::optional<DiGiCoStoreChange> DiGiCoStoreChangeCoalescer::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::optional<DiGiCoStoreChange> DiGiCoStoreChangeCoalescer::takeNext() {
    if (isDelivering_ || !pending_) return std::nullopt;
    std::optional<DiGiCoStoreChange> next = std::move(pending_);
    pending_.reset();
    isDelivering_ = true;
    return next;
}

void DiGiCoStoreChangeCoalescer::deliver(DiGiCoStoreChange change) {
    // The completion may come at once, on this thread: no lock is held here.
    deliver_(std::move(change), [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        std::optional<DiGiCoStoreChange> next;
        {
            std::lock_guard lock(self->mutex_);
            self->isDelivering_ = false;
            next = self->takeNext();
        }
        if (next) self->deliver(std::move(*next));
    });
}

} // namespace kestrin
