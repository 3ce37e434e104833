#include "models/network/automation/AutomationConnectionInput.h"

#include "foundation/MainQueue.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace kestrin {

namespace {
bool namesEqual(const AutoPoint& a, const AutoPoint& b) { return a.systemName == b.systemName && a.name == b.name; }
bool placeEqual(const AutoPoint& a, const AutoPoint& b) { return a.position == b.position && a.rotation == b.rotation; }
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

AutomationConnectionInput::AutomationConnectionInput(bool supportsSystemName)
    : supportsSystemName_(supportsSystemName) {}

AutomationConnectionInput::~AutomationConnectionInput() = default;

std::vector<AutoPoint> AutomationConnectionInput::internalPointList() const {
    std::vector<AutoPoint> out;
    out.reserve(internalPoints_.size());
    for (const auto& [address, point] : internalPoints_) out.push_back(point);
    return out;
}

void AutomationConnectionInput::clear() {
    internalPoints_.clear();
    publish({}, true, std::nullopt);
    releasePublication();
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
    // Swapped with the map of the last turn, emptied but with its buckets,
    // so that a fast source does not make the table anew every turn.
    auto& taken = taken_;
    taken.clear();
    bool replace = false;
    {
        std::lock_guard lock(pendingMutex_);
        taken.swap(pending_);
        replace = std::exchange(pendingReplace_, false);
        pendingPosted_ = false;
    }
    if (replace) {
        std::vector<AutoPoint> all;
        all.reserve(taken.size());
        for (auto& [address, entry] : taken) all.push_back(std::move(entry.point));
        applyOnMain(std::move(all), true, std::nullopt);
        return;
    }
    for (auto& [address, entry] : taken) applyOne(entry.point, entry.excludingNames);
    if (sortNeeded_) {
        sortNeeded_ = false;
        sortPoints();
        Q_EMIT pointsChanged();
    }
}

std::optional<std::vector<AutoPoint>> AutomationConnectionInput::receivePoints(const std::vector<AutoPoint>& batch,
                                                                               bool includesNames, bool replacingAll) {
    // Merged in place: a batch touches only its own points, so a busy source
    // with many points costs what it sends, not what the store holds.
    PointSet replaced;
    PointSet& merged = replacingAll ? replaced : internalPoints_;
    // The first of an address wins. A batch is small enough to look back
    // through, by the stored entry each address led to (a pointer compare;
    // the store's nodes stay put), and by text only for the rare address
    // refused for want of room.
    std::vector<const AutoPoint*> seen;
    seen.reserve(batch.size());
    std::vector<const QString*> refusedSeen;
    std::vector<AutoPoint> changed;
    changed.reserve(batch.size());
    for (const auto& incoming : batch) {
        if (!incoming.isFinite()) {
            refusedNonFinite_.fetch_add(1);
            continue;
        }
        const auto stored = merged.find(incoming.address);
        if (stored == merged.end()) {
            if (std::any_of(refusedSeen.begin(), refusedSeen.end(),
                            [&](const QString* a) { return *a == incoming.address; }))
                continue;
            if (merged.size() >= maximumPoints) {
                refusedSeen.push_back(&incoming.address);
                refusedOverCapacity_.fetch_add(1);
                continue;
            }
            changed.push_back(incoming);
            seen.push_back(&merged.emplace(incoming.address, incoming).first->second);
            continue;
        }
        if (std::find(seen.begin(), seen.end(), &stored->second) != seen.end()) continue;
        seen.push_back(&stored->second);
        AutoPoint point = incoming;
        if (!includesNames && stored->second.systemName && stored->second.name) {
            point.systemName = stored->second.systemName;
            point.name = stored->second.name;
        }
        if (!placeEqual(stored->second, point) || (includesNames && !namesEqual(stored->second, point)))
            changed.push_back(point);
        stored->second = std::move(point);
    }
    if (replacingAll) {
        // Every point of the new list is reported, changed or not.
        changed.clear();
        for (const auto& [address, point] : replaced) changed.push_back(point);
        internalPoints_ = std::move(replaced);
        publish(changed, true, std::nullopt);
    } else if (!changed.empty()) {
        publish(changed, false, !includesNames);
    }
    if (changed.empty()) return std::nullopt;
    return changed;
}

void AutomationConnectionInput::publish(const std::vector<AutoPoint>& points, bool replacingAll,
                                        std::optional<bool> excludingNames) {
    // Coalesced: while the main thread has not taken the last changes, newer
    // ones join them, so a fast source wakes it at most once per turn.
    bool wake = false;
    {
        std::lock_guard lock(pendingMutex_);
        if (replacingAll) {
            pending_.clear();
            pendingReplace_ = true;
        }
        for (const auto& point : points) {
            const auto [entry, fresh] = pending_.try_emplace(point.address, Pending{point, excludingNames});
            if (fresh) continue;
            // Names only, then all but the names: the wider update wins.
            entry->second.excludingNames = mergeFlags(entry->second.excludingNames, excludingNames);
            entry->second.point = point;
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

std::optional<std::vector<AutoPoint>> AutomationConnectionInput::applyPointInfo(const std::vector<AutoPointInfo>& infos) {
    std::unordered_map<QString, const AutoPointInfo*> byAddress;
    for (const auto& info : infos) byAddress.emplace(info.address, &info); // the first one wins
    std::vector<AutoPoint> updated;
    updated.reserve(internalPoints_.size());
    for (const auto& [address, stored] : internalPoints_) {
        AutoPoint point = stored;
        if (const auto found = byAddress.find(address); found != byAddress.end()) {
            point.systemName = found->second->systemName;
            point.name = found->second->name;
        }
        updated.push_back(std::move(point));
    }
    return publishNameChanges(std::move(updated));
}

std::optional<std::vector<AutoPoint>> AutomationConnectionInput::applyProducerNames(
    const QString& systemIdentifier, const std::optional<QString>& name) {
    std::vector<AutoPoint> updated;
    updated.reserve(internalPoints_.size());
    for (const auto& [address, stored] : internalPoints_) {
        AutoPoint point = stored;
        if (point.systemIdentifier && *point.systemIdentifier == systemIdentifier) point.systemName = name;
        updated.push_back(std::move(point));
    }
    return publishNameChanges(std::move(updated));
}

std::optional<std::vector<AutoPoint>> AutomationConnectionInput::publishNameChanges(std::vector<AutoPoint> updated) {
    std::vector<AutoPoint> changed;
    for (const auto& point : updated) {
        const auto stored = internalPoints_.find(point.address);
        if (stored == internalPoints_.end() || !namesEqual(stored->second, point)) changed.push_back(point);
    }
    if (!changed.empty()) publish(changed, false, std::nullopt);
    PointSet next;
    for (auto& point : updated) next.emplace(point.address, std::move(point));
    internalPoints_ = std::move(next);
    if (changed.empty()) return std::nullopt;
    return changed;
}

void AutomationConnectionInput::sortPoints() {
    std::sort(points_.begin(), points_.end(), [](const AutoPointObservable* a, const AutoPointObservable* b) {
        return autoPointAddressLess(a->address(), b->address());
    });
}

void AutomationConnectionInput::applyOne(const AutoPoint& point, std::optional<bool> excludingNames) {
    if (const auto found = index_.find(point.address); found != index_.end()) {
        found->second->update(point, excludingNames);
        return;
    }
    auto* made = new AutoPointObservable(point);
    made->setParent(this);
    points_.push_back(made);
    index_.emplace(point.address, made);
    sortNeeded_ = true;
}

void AutomationConnectionInput::applyOnMain(std::vector<AutoPoint> changed, bool replacingAll,
                                            std::optional<bool> excludingNames) {
    if (replacingAll) {
        auto old = std::exchange(points_, {});
        index_.clear();
        for (const auto& point : changed) applyOne(point, std::nullopt);
        sortNeeded_ = false;
        sortPoints();
        if (!old.empty() || !points_.empty()) Q_EMIT pointsChanged();
        for (auto* p : old) p->deleteLater();
        return;
    }
    for (const auto& point : changed) applyOne(point, excludingNames);
    if (!sortNeeded_) return;
    sortNeeded_ = false;
    sortPoints();
    Q_EMIT pointsChanged();
}

} // namespace kestrin
