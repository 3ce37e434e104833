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
    postToMain(this, [this] { clearOnMain(); });
}

std::optional<std::vector<AutoPoint>> AutomationConnectionInput::receivePoints(const std::vector<AutoPoint>& batch,
                                                                               bool includesNames, bool replacingAll) {
    const PointSet empty;
    const PointSet& base = replacingAll ? empty : internalPoints_;
    PointSet merged;
    std::vector<AutoPoint> changed;
    for (const auto& incoming : batch) {
        if (!incoming.isFinite()) {
            refusedNonFinite_.fetch_add(1);
            continue;
        }
        if (merged.count(incoming.address)) continue; // the first of an address wins
        const auto stored = base.find(incoming.address);
        if (stored == base.end() && base.size() + merged.size() >= maximumPoints) {
            refusedOverCapacity_.fetch_add(1);
            continue;
        }
        AutoPoint point = incoming;
        if (!includesNames && stored != base.end() && stored->second.systemName && stored->second.name) {
            point.systemName = stored->second.systemName;
            point.name = stored->second.name;
        }
        if (stored == base.end() || !placeEqual(stored->second, point) ||
            (includesNames && !namesEqual(stored->second, point)))
            changed.push_back(point);
        merged.emplace(point.address, std::move(point));
    }
    // Base points the batch does not mention remain.
    for (const auto& [address, point] : base)
        if (!merged.count(address)) merged.emplace(address, point);

    if (replacingAll) {
        std::vector<AutoPoint> all;
        all.reserve(merged.size());
        for (const auto& [address, point] : merged) all.push_back(point);
        postToMain(this, [this, all = std::move(all)]() mutable { applyOnMain(std::move(all), true, std::nullopt); });
    } else if (!changed.empty()) {
        postToMain(this, [this, list = changed, exclude = !includesNames]() mutable {
            applyOnMain(std::move(list), false, exclude);
        });
    }
    internalPoints_ = std::move(merged);
    if (changed.empty()) return std::nullopt;
    return changed;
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
    if (!changed.empty())
        postToMain(this, [this, list = changed]() mutable { applyOnMain(std::move(list), false, std::nullopt); });
    PointSet next;
    for (auto& point : updated) next.emplace(point.address, std::move(point));
    internalPoints_ = std::move(next);
    if (changed.empty()) return std::nullopt;
    return changed;
}

void AutomationConnectionInput::applyOnMain(std::vector<AutoPoint> changed, bool replacingAll,
                                            std::optional<bool> excludingNames) {
    const auto byAddress = [](const AutoPointObservable* a, const AutoPointObservable* b) {
        return autoPointAddressLess(a->address(), b->address());
    };
    if (replacingAll) {
        auto old = std::exchange(points_, {});
        for (const auto& point : changed) points_.push_back(new AutoPointObservable(point));
        for (auto* p : points_) p->setParent(this);
        std::sort(points_.begin(), points_.end(), byAddress);
        Q_EMIT pointsChanged();
        for (auto* p : old) p->deleteLater();
        return;
    }
    bool added = false;
    for (const auto& point : changed) {
        const auto found = std::find_if(points_.begin(), points_.end(),
                                        [&](const AutoPointObservable* p) { return p->address() == point.address; });
        if (found != points_.end()) {
            (*found)->update(point, excludingNames);
        } else {
            auto* made = new AutoPointObservable(point);
            made->setParent(this);
            points_.push_back(made);
            added = true;
        }
    }
    if (!added) return;
    std::sort(points_.begin(), points_.end(), byAddress);
    Q_EMIT pointsChanged();
}

void AutomationConnectionInput::clearOnMain() {
    if (points_.empty()) return;
    auto old = std::exchange(points_, {});
    Q_EMIT pointsChanged();
    for (auto* p : old) p->deleteLater();
}

} // namespace kestrin
