#pragma once

#include "models/network/automation/AutoPoint.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrin {

class ConnectionHandler;

// One published point, for the editors' live preview. Main thread; each
// setter notifies only on a real change.
class AutoPointObservable : public QObject {
    Q_OBJECT
public:
    explicit AutoPointObservable(const AutoPoint& point);

    QString address() const { return address_; }
    AutoPoint::Vector position() const { return position_; }
    AutoPoint::Vector rotation() const { return rotation_; }
    std::optional<QString> systemName() const { return systemName_; }
    std::optional<QString> name() const { return name_; }
    std::chrono::system_clock::time_point lastReceived() const { return lastReceived_; }

    // excludingNames absent: names only; false: everything; true: all but the names.
    void update(const AutoPoint& point, std::optional<bool> excludingNames);

Q_SIGNALS:
    void positionChanged();
    void rotationChanged();
    void systemNameChanged();
    void nameChanged();
    void lastReceivedChanged();

private:
    const QString address_;
    AutoPoint::Vector position_;
    AutoPoint::Vector rotation_;
    std::optional<QString> systemName_;
    std::optional<QString> name_;
    std::chrono::system_clock::time_point lastReceived_;
};

// The store a position handler keeps of the points it received: the
// working set on the handler's queue, and a sorted list of observable points
// on the main thread for the editors. Each batch is merged by address; only
// the points that really changed are handed back (for the widgets) and
// published.
//
// Untrusted sources: a point with a NaN or infinite coordinate is refused,
// and so is a new address once maximumPoints are held, so a source sending
// ever new ids cannot grow the store; both are counted.
//
// Threads: the four store operations and internalPoints belong to the
// owning handler's queue; points and the observables to the main thread,
// which gets each batch's changes posted in order. No lock.
class AutomationConnectionInput : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maximumPoints = 4096;
    using PointSet = std::unordered_map<QString, AutoPoint>;

    explicit AutomationConnectionInput(bool supportsSystemName = true);
    ~AutomationConnectionInput() override;

    bool supportsSystemName() const noexcept { return supportsSystemName_; }
    // Weak: the handler owns the store.
    std::weak_ptr<ConnectionHandler> handler() const { return handler_; }
    void setHandler(std::weak_ptr<ConnectionHandler> handler) { handler_ = std::move(handler); }

    // Main thread: the published points, sorted by address.
    const std::vector<AutoPointObservable*>& points() const noexcept { return points_; }
    // Handler queue.
    const PointSet& internalPoints() const noexcept { return internalPoints_; }
    std::vector<AutoPoint> internalPointList() const;

    // Handler queue: the store operations.
    void clear();
    std::optional<std::vector<AutoPoint>> receivePoints(const std::vector<AutoPoint>& batch, bool includesNames,
                                                        bool replacingAll);
    std::optional<std::vector<AutoPoint>> applyPointInfo(const std::vector<AutoPointInfo>& infos);
    std::optional<std::vector<AutoPoint>> applyProducerNames(const QString& systemIdentifier,
                                                             const std::optional<QString>& name);

    // Handler queue: while held, changes gather without waking the main
    // thread; releasing wakes it once for all of them. A socket's burst of
    // datagrams so costs the main thread one turn. clear releases too.
    void holdPublication() noexcept { publicationHeld_ = true; }
    void releasePublication();

    // Points refused so far (non-finite, over capacity); any thread.
    std::uint64_t refusedNonFiniteCount() const noexcept { return refusedNonFinite_.load(); }
    std::uint64_t refusedOverCapacityCount() const noexcept { return refusedOverCapacity_.load(); }

Q_SIGNALS:
    void pointsChanged();

private:
    struct Pending {
        AutoPoint point;
        std::optional<bool> excludingNames;
    };
    std::optional<std::vector<AutoPoint>> publishNameChanges(std::vector<AutoPoint> updated);
    // Any thread: hands changes to the main thread.
    void publish(const std::vector<AutoPoint>& points, bool replacingAll, std::optional<bool> excludingNames);
    static std::optional<bool> mergeFlags(std::optional<bool> a, std::optional<bool> b);
    // Main thread.
    void takePending();
    void applyOne(const AutoPoint& point, std::optional<bool> excludingNames);
    void applyOnMain(std::vector<AutoPoint> changed, bool replacingAll, std::optional<bool> excludingNames);
    void sortPoints();

    const bool supportsSystemName_;
    std::weak_ptr<ConnectionHandler> handler_;
    std::vector<AutoPointObservable*> points_; // owned (children)
    std::unordered_map<QString, AutoPointObservable*> index_;
    bool sortNeeded_ = false;
    // Changes waiting for the main thread, newest per address.
    std::mutex pendingMutex_;
    std::unordered_map<QString, Pending> pending_;
    std::unordered_map<QString, Pending> taken_; // main thread, between turns
    bool pendingReplace_ = false;
    bool pendingPosted_ = false;
    bool pendingWaiting_ = false; // gathered while held, not yet posted
    bool publicationHeld_ = false; // handler queue
    PointSet internalPoints_;
    std::atomic<std::uint64_t> refusedNonFinite_{0};
    std::atomic<std::uint64_t> refusedOverCapacity_{0};
};

} // namespace kestrin
