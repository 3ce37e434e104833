#include "models/network/automation/AutomationConnectionInput.h"

#include "foundation/MainQueue.h"
#include "foundation/SerialQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrin {

namespace {
bool namesEqual(const AutoPoint& a, const AutoPoint& b) { return a.systemName == b.systemName && a.name == b.name; }

// A string replaced through a copy and a move, for the reason AutoPoint's
// assignment gives.
void replaceText(std::optional<QString>& to, const std::optional<QString>& from) {
    if (!to && !from) return; // a numbered point's, every datagram
    std::optional<QString> copy(from);
    to = std::move(copy);
}

// The texts of a batch without names merged into a stored point's: the
// names it lacks are kept once both are known.
void mergeTexts(AutoPoint& stored, const std::optional<QString>& systemIdentifier,
                const std::optional<QString>& systemName, const std::optional<QString>& name) {
    replaceText(stored.systemIdentifier, systemIdentifier);
    if (!stored.systemName || !stored.name) {
        replaceText(stored.systemName, systemName);
        replaceText(stored.name, name);
    }
}

// A tracker name from the wire may fill a whole datagram; kept cut, never
// between the two halves of a surrogate pair.
QString cutName(const QString& text) {
    constexpr auto limit = AutomationConnectionInput::maximumNameLength;
    if (text.size() <= limit) return text;
    return text.left(text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}

std::uint8_t hasTexts(const AutoPoint& point) {
    return point.systemIdentifier || point.systemName || point.name ? 1 : 0;
}

} // namespace

AutoPointObservable::AutoPointObservable(const AutoPoint& point)
    : address_(point.address), position_(point.position), rotation_(point.rotation), systemName_(point.systemName),
      name_(point.name), lastReceived_(point.lastReceived) {}

void AutoPointObservable::update(const AutoPoint& point, std::optional<bool> excludingNames) {
    if (excludingNames) {
        if (position_ != point.position || rotation_ != point.rotation) {
            const bool moved = position_ != point.position;
            const bool turned = rotation_ != point.rotation;
            position_ = point.position;
            rotation_ = point.rotation;
            if (moved) Q_EMIT positionChanged();
            if (turned) Q_EMIT rotationChanged();
        }
        if (lastReceived_ != point.lastReceived) {
            lastReceived_ = point.lastReceived;
            Q_EMIT lastReceivedChanged();
        }
        if (*excludingNames) return;
    }
    if (systemName_ == point.systemName && name_ == point.name) return;
    if (systemName_ != point.systemName) {
        systemName_ = point.systemName;
        Q_EMIT systemNameChanged();
    }
    if (name_ != point.name) {
        name_ = point.name;
        Q_EMIT nameChanged();
    }
}

AutomationConnectionInput::AutomationConnectionInput(bool supportsSystemName, std::shared_ptr<SerialQueue> queue)
    : supportsSystemName_(supportsSystemName), queue_(std::move(queue)) {}

AutomationConnectionInput::~AutomationConnectionInput() = default;

AutoPoint AutomationConnectionInput::pointAt(std::uint32_t slot) const {
    AutoPoint point(slots_[slot]);
    const Place& place = places_[slot];
    point.position = place.position;
    point.rotation = place.rotation;
    point.lastReceived = place.lastReceived;
    return point;
}

std::vector<AutoPoint> AutomationConnectionInput::internalPoints() const {
    std::vector<AutoPoint> all;
    all.reserve(slots_.size());
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) all.push_back(pointAt(slot));
    return all;
}

std::optional<AutoPoint> AutomationConnectionInput::internalPoint(const QString& address) const {
    const auto found = slotOf_.find(address);
    if (found == slotOf_.end()) return std::nullopt;
    return pointAt(found->second);
}

void AutomationConnectionInput::nextBatch() {
    if (++batch_ != 0) return;
    for (auto& place : places_) place.mark = 0;
    batch_ = 1;
}

std::uint32_t AutomationConnectionInput::findSlot(const QString& address) {
    if (guess_ < slots_.size() && slots_[guess_].address == address) return guess_++;
    const auto found = slotOf_.find(address);
    if (found == slotOf_.end()) return noSlot;
    guess_ = found->second + 1;
    return found->second;
}

std::uint32_t AutomationConnectionInput::findNumberedSlot(std::uint16_t number) {
    if (guess_ < places_.size() && places_[guess_].numbered && places_[guess_].number == number) return guess_++;
    std::uint32_t slot = number < slotOfNumber_.size() ? slotOfNumber_[number] : noSlot;
    if (slot == noSlot) {
        // Stored by its address alone, or not at all.
        slot = findSlot(numberedAutoPointAddress(number));
        if (slot == noSlot) return noSlot;
        if (number >= slotOfNumber_.size()) slotOfNumber_.resize(std::size_t(number) + 1, noSlot);
        slotOfNumber_[number] = slot;
        places_[slot].number = number;
        places_[slot].numbered = 1;
    }
    guess_ = slot + 1;
    return slot;
}

std::uint32_t AutomationConnectionInput::addSlot(const AutoPoint& point) {
    const auto slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(point);
    Place& place = places_.emplace_back();
    place.position = point.position;
    place.rotation = point.rotation;
    place.lastReceived = point.lastReceived;
    place.mark = batch_;
    place.texts = hasTexts(point);
    slotOf_.emplace(point.address, slot);
    guess_ = slot + 1;
    return slot;
}

void AutomationConnectionInput::resetSlots() {
    // What the widgets have not taken yet outlives the numbering.
    auto keep = [this](const AutoPoint& point) {
        if (widgetOrphans_.size() < maximumPoints || widgetOrphans_.count(point.address))
            widgetOrphans_.insert_or_assign(point.address, point);
    };
    if (widgetAll_)
        for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) keep(pointAt(slot));
    else
        for (const auto slot : widgetMarked_) keep(pointAt(slot));
    widgetAll_ = false;
    widgetMarked_.clear();
    widgetMark_.clear();
    slots_.clear();
    places_.clear();
    slotOf_.clear();
    slotOfNumber_.clear();
    guess_ = 0;
}

void AutomationConnectionInput::markForWidgetsLocked() {
    if (!widgetsBound_ || changedSlots_.empty()) return;
    // Every slot marked already (a busy source between two widget turns) or
    // all of them to be taken: the batch adds no mark, so it is not walked.
    if (widgetAll_ || widgetMarked_.size() >= slots_.size()) {
        wakeWidgetsLocked();
        return;
    }
    if (widgetMark_.size() < slots_.size()) widgetMark_.resize(slots_.size(), 0);
    for (const auto slot : changedSlots_) {
        if (widgetMark_[slot]) continue;
        widgetMark_[slot] = 1;
        widgetMarked_.push_back(slot);
    }
    wakeWidgetsLocked();
}

void AutomationConnectionInput::wakeWidgetsLocked() {
    if (widgetPosted_) return;
    widgetPosted_ = true;
    widgetHandOverDue_ = true;
}

void AutomationConnectionInput::markAllForWidgets() {
    std::lock_guard lock(widgetMutex_);
    widgetAll_ = true;
    wakeWidgetsLocked();
}

std::vector<std::optional<AutoPoint>> AutomationConnectionInput::takeForWidgets(const std::vector<QString>& addresses) {
    std::vector<std::optional<AutoPoint>> taken(addresses.size());
    std::lock_guard lock(widgetMutex_);
    widgetPosted_ = false;
    widgetsBound_ = !addresses.empty();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto found = slotOf_.find(addresses[i]);
        if (found != slotOf_.end() &&
            (widgetAll_ || (found->second < widgetMark_.size() && widgetMark_[found->second]))) {
            taken[i] = pointAt(found->second);
            continue;
        }
        if (const auto orphan = widgetOrphans_.find(addresses[i]); orphan != widgetOrphans_.end())
            taken[i] = orphan->second;
    }
    for (const auto slot : widgetMarked_) widgetMark_[slot] = 0;
    widgetMarked_.clear();
    widgetOrphans_.clear();
    widgetAll_ = false;
    return taken;
}

void AutomationConnectionInput::clear() {
    {
        std::lock_guard lock(widgetMutex_);
        resetSlots();
    }
    publish({}, true, std::nullopt);
    releasePublication();
}

void AutomationConnectionInput::startFollowing() {
    if (followers_++ > 0) return;
    followed_.store(true, std::memory_order_release);
    if (!queue_) {
        publishAll();
        return;
    }
    // The store lives as long as its handler.
    queue_->async([weak = handler_, this] {
        if (const auto alive = weak.lock()) publishAll();
    });
}

void AutomationConnectionInput::stopFollowing() {
    if (followers_ == 0 || --followers_ > 0) return;
    followed_.store(false, std::memory_order_release);
    {
        std::lock_guard lock(pendingMutex_);
        dropPendingLocked();
    }
    bySlot_.clear();
    sortNeeded_ = false;
    auto old = std::exchange(points_, {});
    if (!old.empty()) Q_EMIT pointsChanged();
    for (auto* p : old) p->deleteLater();
}

void AutomationConnectionInput::dropPendingLocked() {
    for (const auto& entry : pending_) pendingIndex_[entry.slot] = noSlot;
    pending_.clear();
    pendingReplace_ = false;
}

void AutomationConnectionInput::publishAll() {
    std::vector<std::uint32_t> all(slots_.size());
    for (std::uint32_t slot = 0; slot < all.size(); ++slot) all[slot] = slot;
    publish(all, true, std::nullopt);
}

void AutomationConnectionInput::releasePublication() {
    publicationHeld_ = false;
    bool wake = false;
    {
        std::lock_guard lock(pendingMutex_);
        wake = pendingWaiting_ && !pendingPosted_;
        pendingWaiting_ = false;
        if (wake) pendingPosted_ = true;
    }
    if (wake) postToMain(this, [this] { takePending(); });
}

std::optional<bool> AutomationConnectionInput::mergeFlags(std::optional<bool> a, std::optional<bool> b) {
    // absent: names only; true: all but names; false: everything.
    if (!a) return b ? std::optional<bool>(false) : std::nullopt;
    if (!b) return std::optional<bool>(false);
    return *a && *b;
}

void AutomationConnectionInput::takePending() {
    // Swapped with the list of the last turn, emptied but with its room, so
    // that a fast source does not allocate it anew every turn.
    taken_.clear();
    bool replace = false;
    {
        std::lock_guard lock(pendingMutex_);
        taken_.swap(pending_);
        for (const auto& entry : taken_) pendingIndex_[entry.slot] = noSlot;
        replace = std::exchange(pendingReplace_, false);
        pendingPosted_ = false;
    }
    // Posted before the last follower left: nobody reads it.
    if (followers_ == 0) return;
    if (replace) {
        replaceOnMain(taken_);
        return;
    }
    for (const auto& entry : taken_) applyOne(entry);
    if (sortNeeded_) {
        sortNeeded_ = false;
        sortPoints();
        Q_EMIT pointsChanged();
    }
}

AutoPointChanges AutomationConnectionInput::receivePoints(const std::vector<AutoPoint>& batch, bool includesNames,
                                                          bool replacingAll) {
    std::lock_guard lock(widgetMutex_);
    // Merged in place: a batch touches only its own points, so a busy source
    // with many points costs what it sends, not what the store holds. A
    // replacing batch starts from an empty store.
    if (replacingAll) resetSlots();
    // The first of an address wins: a slot taken in this batch bears its mark.
    // An address refused for want of room is rare and looked for by text.
    nextBatch();
    std::vector<const QString*> refusedSeen;
    changedSlots_.clear();
    for (const auto& incoming : batch) {
        if (!incoming.isFinite()) {
            refusedNonFinite_.fetch_add(1);
            continue;
        }
        const auto slot = findSlot(incoming.address);
        if (slot == noSlot) {
            if (std::any_of(refusedSeen.begin(), refusedSeen.end(),
                            [&](const QString* a) { return *a == incoming.address; }))
                continue;
            if (slots_.size() >= maximumPoints) {
                refusedSeen.push_back(&incoming.address);
                refusedOverCapacity_.fetch_add(1);
                continue;
            }
            changedSlots_.push_back(addSlot(incoming));
            continue;
        }
        Place& place = places_[slot];
        if (place.mark == batch_) continue;
        place.mark = batch_;
        AutoPoint& stored = slots_[slot];
        bool changed =
            automation_detail::movePlace(place, incoming.position, incoming.rotation, incoming.lastReceived);
        if (!includesNames) {
            mergeTexts(stored, incoming.systemIdentifier, incoming.systemName, incoming.name);
        } else {
            changed = changed || !namesEqual(stored, incoming);
            replaceText(stored.systemIdentifier, incoming.systemIdentifier);
            replaceText(stored.systemName, incoming.systemName);
            replaceText(stored.name, incoming.name);
        }
        place.texts = hasTexts(stored);
        if (changed) changedSlots_.push_back(slot);
    }
    // A replacing batch reports every point of the new list, changed or not.
    if (replacingAll) publish(changedSlots_, true, std::nullopt);
    else if (!changedSlots_.empty()) publish(changedSlots_, false, !includesNames);
    markForWidgetsLocked();
    return changes();
}

void AutomationConnectionInput::expectNumberedBatch() const noexcept {
    const std::size_t end = std::min<std::size_t>(places_.size(), std::size_t(guess_) + lastNumberedBatch_);
    for (std::size_t slot = guess_; slot < end; ++slot) __builtin_prefetch(&places_[slot], 1);
}

AutomationConnectionInput::NumberedBatch::NumberedBatch(AutomationConnectionInput& store,
                                                        std::chrono::system_clock::time_point received)
    : store_(store), lock_(store.widgetMutex_), received_(received) {
    store.nextBatch();
    store.refusedNumbers_.clear();
    store.changedSlots_.clear();
}

AutoPointChanges AutomationConnectionInput::NumberedBatch::finish() {
    store_.lastNumberedBatch_ = static_cast<std::uint32_t>(std::min(count_, maximumPoints));
    if (!store_.changedSlots_.empty()) store_.publish(store_.changedSlots_, false, true);
    store_.markForWidgetsLocked();
    lock_.unlock();
    return store_.changes();
}

AutoPointChanges AutomationConnectionInput::receiveNumberedPoints(const std::vector<NumberedAutoPoint>& batch,
                                                                  std::chrono::system_clock::time_point received) {
    auto taking = numberedBatch(received);
    for (const auto& incoming : batch) taking.add(incoming);
    return taking.finish();
}

void AutomationConnectionInput::mergeNumbered(const NumberedAutoPoint& incoming,
                                              std::chrono::system_clock::time_point received) {
    static const std::optional<QString> none; // a numbered point comes without names or source
    if (!automation_detail::finite(incoming)) {
        refusedNonFinite_.fetch_add(1);
        return;
    }
    // A source that sends its trackers in the same order every frame
    // finds each where the last one ended, without a call.
    const bool next = guess_ < places_.size() && places_[guess_].numbered && places_[guess_].number == incoming.number;
    const auto slot = next ? guess_++ : findNumberedSlot(incoming.number);
    if (slot == noSlot) {
        if (std::find(refusedNumbers_.begin(), refusedNumbers_.end(), incoming.number) != refusedNumbers_.end()) return;
        if (slots_.size() >= maximumPoints) {
            refusedNumbers_.push_back(incoming.number);
            refusedOverCapacity_.fetch_add(1);
            return;
        }
        AutoPoint point;
        point.address = numberedAutoPointAddress(incoming.number);
        point.position = incoming.position;
        point.rotation = incoming.rotation;
        point.lastReceived = received;
        const auto added = addSlot(point);
        places_[added].number = incoming.number;
        places_[added].numbered = 1;
        if (incoming.number >= slotOfNumber_.size()) slotOfNumber_.resize(std::size_t(incoming.number) + 1, noSlot);
        slotOfNumber_[incoming.number] = added;
        changedSlots_.push_back(added);
        return;
    }
    Place& place = places_[slot];
    if (place.mark == batch_) return;
    place.mark = batch_;
    const bool moved = automation_detail::movePlace(place, incoming.position, incoming.rotation, received);
    // A point without texts has none to let go: only its place is written.
    if (place.texts) {
        mergeTexts(slots_[slot], none, none, none);
        place.texts = hasTexts(slots_[slot]);
    }
    if (moved) changedSlots_.push_back(slot);
}

void AutomationConnectionInput::publish(const std::vector<std::uint32_t>& slots, bool replacingAll,
                                        std::optional<bool> excludingNames) {
    if (!followed_.load(std::memory_order_acquire)) return;
    // Coalesced: while the main thread has not taken the last changes, newer
    // ones join them, so a fast source wakes it at most once per turn.
    bool wake = false;
    {
        std::lock_guard lock(pendingMutex_);
        if (replacingAll) {
            dropPendingLocked();
            pendingReplace_ = true;
        }
        if (pendingIndex_.size() < slots_.size()) pendingIndex_.resize(slots_.size(), noSlot);
        for (const auto slot : slots) {
            auto& index = pendingIndex_[slot];
            if (index == noSlot) {
                index = static_cast<std::uint32_t>(pending_.size());
                pending_.push_back({slot, pointAt(slot), excludingNames});
                continue;
            }
            // Names only, then all but the names: the wider update wins.
            auto& entry = pending_[index];
            entry.excludingNames = mergeFlags(entry.excludingNames, excludingNames);
            entry.point = pointAt(slot);
        }
        if (publicationHeld_) {
            pendingWaiting_ = true;
        } else {
            wake = !pendingPosted_;
            pendingPosted_ = true;
        }
    }
    if (wake) postToMain(this, [this] { takePending(); });
}

AutoPointChanges AutomationConnectionInput::applyPointInfo(const std::vector<AutoPointInfo>& infos) {
    std::lock_guard lock(widgetMutex_);
    nextBatch();
    changedSlots_.clear();
    for (const auto& info : infos) {
        const auto slot = findSlot(info.address);
        if (slot == noSlot || places_[slot].mark == batch_) continue; // the first one wins
        places_[slot].mark = batch_;
        auto& stored = slots_[slot];
        const auto systemName = cutName(info.systemName);
        const auto name = cutName(info.name);
        if (stored.systemName == systemName && stored.name == name) continue;
        replaceText(stored.systemName, systemName);
        replaceText(stored.name, name);
        places_[slot].texts = 1;
        changedSlots_.push_back(slot);
    }
    if (!changedSlots_.empty()) publish(changedSlots_, false, std::nullopt);
    markForWidgetsLocked();
    return changes();
}

AutoPointChanges AutomationConnectionInput::applyProducerNames(const QString& systemIdentifier,
                                                               const std::optional<QString>& name) {
    std::lock_guard lock(widgetMutex_);
    changedSlots_.clear();
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot) {
        auto& stored = slots_[slot];
        if (!stored.systemIdentifier || *stored.systemIdentifier != systemIdentifier || stored.systemName == name)
            continue;
        replaceText(stored.systemName, name);
        changedSlots_.push_back(slot);
    }
    if (!changedSlots_.empty()) publish(changedSlots_, false, std::nullopt);
    markForWidgetsLocked();
    return changes();
}

void AutomationConnectionInput::sortPoints() {
    std::sort(points_.begin(), points_.end(), [](const AutoPointObservable* a, const AutoPointObservable* b) {
        return autoPointAddressLess(a->address(), b->address());
    });
}

void AutomationConnectionInput::applyOne(const Pending& change) {
    if (change.slot < bySlot_.size() && bySlot_[change.slot]) {
        // A slot of an older numbering, taken just before the follower came
        // back: the replacement on its way puts it right.
        auto* observable = bySlot_[change.slot];
        if (observable->address() == change.point.address) observable->update(change.point, change.excludingNames);
        return;
    }
    auto* made = new AutoPointObservable(change.point);
    made->setParent(this);
    points_.push_back(made);
    if (change.slot >= bySlot_.size()) bySlot_.resize(std::size_t(change.slot) + 1, nullptr);
    bySlot_[change.slot] = made;
    sortNeeded_ = true;
}

void AutomationConnectionInput::replaceOnMain(const std::vector<Pending>& all) {
    // Observables of addresses still there are kept, so a follower keeps
    // its connections; the others go.
    std::unordered_map<QString, AutoPointObservable*> old;
    old.reserve(points_.size());
    for (auto* p : points_) old.emplace(p->address(), p);
    std::vector<AutoPointObservable*> next;
    next.reserve(all.size());
    bySlot_.clear();
    bool membershipChanged = false;
    for (const auto& entry : all) {
        AutoPointObservable* observable = nullptr;
        if (const auto found = old.find(entry.point.address); found != old.end()) {
            observable = found->second;
            old.erase(found);
            observable->update(entry.point, false);
        } else {
            observable = new AutoPointObservable(entry.point);
            observable->setParent(this);
            membershipChanged = true;
        }
        if (entry.slot >= bySlot_.size()) bySlot_.resize(std::size_t(entry.slot) + 1, nullptr);
        bySlot_[entry.slot] = observable;
        next.push_back(observable);
    }
    membershipChanged = membershipChanged || !old.empty();
    points_ = std::move(next);
    sortNeeded_ = false;
    sortPoints();
    if (membershipChanged) Q_EMIT pointsChanged();
    for (auto& [address, p] : old) p->deleteLater();
}

} // namespace kestrin
