#pragma once

#include "models/network/ConnectionWidgetFeeds.h"
#include "models/network/automation/AutoPoint.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrin {

class ConnectionHandler;
class SerialQueue;

class AutomationConnectionInput;

// The points one store operation changed, each made whole when read: valid
// on the handler's queue until the store's next operation.
class AutoPointChanges {
public:
    AutoPointChanges(const AutomationConnectionInput& store, const std::vector<std::uint32_t>& changed) noexcept
        : store_(&store), changed_(&changed) {}
    explicit operator bool() const noexcept { return !changed_->empty(); }
    std::size_t size() const noexcept { return changed_->size(); }
    AutoPoint operator[](std::size_t i) const;

private:
    const AutomationConnectionInput* store_;
    const std::vector<std::uint32_t>* changed_;
};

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
// working set on the handler's queue, each point in a slot of its own, and,
// while something follows it (the editors' live preview), a sorted list of
// observable points on the main thread. Each batch is merged by address; only
// the points that really changed are handed back (for the widgets) and,
// while followed, published.
//
// A source sends its points in the same order every time, so each one is
// looked for first in the slot after the last one found, and by its address
// only when that misses; the main thread is handed the changed slots and
// finds its observables by slot too. Slots are numbered anew only when the
// store is cleared or replaced, and that always reaches the main thread as a
// replacement, matched by address.
//
// A slot's place (position, rotation, time) lies apart from its address and
// texts, one cache line a slot in a dense table: a busy source's batch, a
// few milliseconds after the last one, finds its points out of the cache,
// and then loads only the lines it writes. A whole point is made only where
// one is read.
//
// Untrusted sources: a point with a NaN or infinite coordinate is refused,
// and so is a new address once maximumPoints are held, so a source sending
// ever new ids cannot grow the store; both are counted.
//
// Threads: the store operations and internalPoints belong to the owning
// handler's queue; points, the observables and following to the main thread,
// which gets each batch's changes posted in order. The widgets read the
// points they are bound to on their own queue: the store operations hold
// widgetMutex_ while they write, and mark what changed, so that a widget
// queue turn copies only its bound points, each whole and at its latest.
// Nothing is marked while no widget is bound (until the widgets first
// answer, they count as bound).
class AutomationConnectionInput : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t maximumPoints = 4096;
    // Names of point infos are kept to this many characters: 4096 points
    // named by datagrams of the largest size would otherwise keep half a
    // gigabyte.
    static constexpr qsizetype maximumNameLength = 256;

    // queue: the owning handler's, where the store operations run (the
    // handler set before anything follows); none: they run on the main thread.
    explicit AutomationConnectionInput(bool supportsSystemName = true, std::shared_ptr<SerialQueue> queue = {});
    ~AutomationConnectionInput() override;

    bool supportsSystemName() const noexcept { return supportsSystemName_; }
    // Weak: the handler owns the store.
    std::weak_ptr<ConnectionHandler> handler() const { return handler_; }
    void setHandler(std::weak_ptr<ConnectionHandler> handler) { handler_ = std::move(handler); }

    // Main thread, counted: the published list is kept only while something
    // follows it. The first follower gets every stored point as soon as the
    // handler's queue hands them over; when the last one leaves, the list is
    // emptied and the store stops publishing.
    void startFollowing();
    void stopFollowing();
    bool isFollowed() const noexcept { return followers_ > 0; }

    // Main thread: the published points, sorted by address; empty while
    // nothing follows.
    const std::vector<AutoPointObservable*>& points() const noexcept { return points_; }
    // Handler queue: every stored point in slot order, and the one of an
    // address (none when not stored); copies.
    std::vector<AutoPoint> internalPoints() const;
    std::optional<AutoPoint> internalPoint(const QString& address) const;
    std::size_t pointCount() const noexcept { return slots_.size(); }

    // Handler queue: the store operations.
    void clear();
    AutoPointChanges receivePoints(const std::vector<AutoPoint>& batch, bool includesNames, bool replacingAll);
    // The same as receivePoints(batch, false, false) with each number as
    // the address, all received at that time: a point is found by its
    // number, so a source that numbers its points costs no text per point.
    AutoPointChanges receiveNumberedPoints(const std::vector<NumberedAutoPoint>& batch,
                                           std::chrono::system_clock::time_point received);
    // The same batch taken a point at a time, as a reader finds them, with
    // no list between: receiveNumberedPoints is add for each, then finish.
    // The store stays locked from numberedBatch until finish (which the
    // batch's end calls when nobody did).
    class NumberedBatch {
    public:
        NumberedBatch(NumberedBatch&&) = delete;
        ~NumberedBatch() {
            if (lock_.owns_lock()) finish();
        }
        [[gnu::always_inline]] inline void add(const NumberedCoordinates& incoming);
        void add(const NumberedAutoPoint& incoming) { add(NumberedCoordinates::of(incoming)); }
        // read(add) for a reader that calls add(const NumberedCoordinates&)
        // once per point: the same as add for each, with the store's cursor
        // (its table, the next slot, the batch's mark) kept in registers
        // from one point to the next rather than read back from the store.
        template <class Read>
        [[gnu::always_inline]] inline void addEach(Read&& read);
        AutoPointChanges finish();

    private:
        friend class AutomationConnectionInput;
        NumberedBatch(AutomationConnectionInput& store, std::chrono::system_clock::time_point received);
        AutomationConnectionInput& store_;
        std::unique_lock<std::mutex> lock_;
        const std::chrono::system_clock::time_point received_;
        std::size_t count_ = 0;
    };
    NumberedBatch numberedBatch(std::chrono::system_clock::time_point received) { return {*this, received}; }
    // Handler queue, before a numbered batch is read: asks the memory for
    // the places the next one will most likely write (those after the last
    // found, as many as the last batch held), so that they arrive while the
    // datagram is read rather than one by one as it is merged. Changes nothing.
    void expectNumberedBatch() const noexcept;
    AutoPointChanges applyPointInfo(const std::vector<AutoPointInfo>& infos);
    AutoPointChanges applyProducerNames(const QString& systemIdentifier, const std::optional<QString>& name);

    // Handler queue: every stored point for the widgets (newly bound ones).
    void markAllForWidgets();
    // Handler queue: true once when marked points wait and no widget queue
    // turn is on its way to take them; the caller then posts one.
    bool takeWidgetHandOver() noexcept { return std::exchange(widgetHandOverDue_, false); }
    // When the widget queue turns may come; any thread.
    WidgetTurnPacing& widgetPacing() noexcept { return widgetPacing_; }
    // Widget queue: for each address (of the bound widgets), a copy of its
    // point when it changed since the last turn, else none; an empty list
    // says no widget is bound, and marking stops until markAllForWidgets.
    std::vector<std::optional<AutoPoint>> takeForWidgets(const std::vector<QString>& addresses);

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
    friend class AutoPointChanges;
    static constexpr std::uint32_t noSlot = 0xFFFFFFFFu;
    struct Pending {
        std::uint32_t slot = 0;
        AutoPoint point;
        std::optional<bool> excludingNames;
    };
    // Handler queue.
    std::uint32_t findSlot(const QString& address);
    std::uint32_t findNumberedSlot(std::uint16_t number);
    std::uint32_t addSlot(const AutoPoint& point);
    // One point of a numbered batch, wherever it lies or when refused.
    void mergeNumbered(const NumberedAutoPoint& incoming, std::chrono::system_clock::time_point received);
    void resetSlots();
    // The next batch's mark; the marks start again when it wraps.
    void nextBatch();
    // The slot's point, made whole from its place and texts.
    AutoPoint pointAt(std::uint32_t slot) const;
    AutoPointChanges changes() const noexcept { return {*this, changedSlots_}; }
    // Under widgetMutex_: changedSlots_ marked for the widgets while bound.
    void markForWidgetsLocked();
    void wakeWidgetsLocked();
    // Hands the slots' points to the main thread while followed.
    void publish(const std::vector<std::uint32_t>& slots, bool replacingAll, std::optional<bool> excludingNames);
    // Every slot, replacing the main thread's list: for a new follower.
    void publishAll();
    static std::optional<bool> mergeFlags(std::optional<bool> a, std::optional<bool> b);
    // Under pendingMutex_.
    void dropPendingLocked();
    // Main thread.
    void takePending();
    void applyOne(const Pending& change);
    void replaceOnMain(const std::vector<Pending>& all);
    void sortPoints();

    const bool supportsSystemName_;
    const std::shared_ptr<SerialQueue> queue_;
    std::weak_ptr<ConnectionHandler> handler_;
    // Main thread.
    int followers_ = 0;
    std::vector<AutoPointObservable*> points_; // owned (children)
    std::vector<AutoPointObservable*> bySlot_;
    bool sortNeeded_ = false;
    std::vector<Pending> taken_; // between turns, kept for its room
    // Read by the handler's queue, written by the main thread.
    std::atomic<bool> followed_{false};
    // Changes waiting for the main thread, newest per slot.
    std::mutex pendingMutex_;
    std::vector<Pending> pending_;
    std::vector<std::uint32_t> pendingIndex_; // by slot: its entry in pending_, or noSlot
    bool pendingReplace_ = false;
    bool pendingPosted_ = false;
    bool pendingWaiting_ = false; // gathered while held, not yet posted
    // Handler queue.
    bool publicationHeld_ = false;
    // What a merge reads and writes of a slot, one cache line apiece.
    struct alignas(64) Place {
        AutoPoint::Vector position{};
        AutoPoint::Vector rotation{};
        std::chrono::system_clock::time_point lastReceived{};
        std::uint32_t mark = 0;   // the last batch that took it
        std::uint16_t number = 0; // the number it was found by, when numbered
        std::uint8_t numbered = 0;
        std::uint8_t texts = 0; // whether its point holds any text
        // number, numbered and texts in one load: a numbered batch's next
        // point is taken on the quick way when they are (its number, 1, 0).
        std::uint32_t key() const noexcept {
            std::uint32_t bits;
            std::memcpy(&bits, reinterpret_cast<const unsigned char*>(this) + offsetof(Place, number), sizeof bits);
            return bits;
        }
        static std::uint32_t numberedKey(std::uint16_t number) noexcept {
            if constexpr (std::endian::native == std::endian::little) return std::uint32_t(number) | 1u << 16;
            const struct {
                std::uint16_t number;
                std::uint8_t numbered, texts;
            } fields{number, 1, 0};
            std::uint32_t bits;
            std::memcpy(&bits, &fields, sizeof bits);
            return bits;
        }
    };
    static_assert(offsetof(Place, numbered) == offsetof(Place, number) + 2 &&
                  offsetof(Place, texts) == offsetof(Place, number) + 3);
    // The rest of a slot's point: its place fields are not used.
    std::vector<AutoPoint> slots_;
    std::vector<Place> places_; // by slot
    std::unordered_map<QString, std::uint32_t> slotOf_;
    std::vector<std::uint32_t> slotOfNumber_; // by number, up to the highest seen
    std::uint32_t batch_ = 0;
    std::uint32_t guess_ = 0;
    std::uint32_t lastNumberedBatch_ = 0; // its size
    std::vector<std::uint16_t> refusedNumbers_; // in this numbered batch, for want of room
    std::vector<std::uint32_t> changedSlots_;
    bool widgetHandOverDue_ = false;
    WidgetTurnPacing widgetPacing_;
    // The widgets' side: the slots' writes and the widget queue's reads.
    std::mutex widgetMutex_;
    bool widgetsBound_ = true;
    bool widgetAll_ = false;
    bool widgetPosted_ = false;
    std::vector<std::uint32_t> widgetMarked_;
    std::vector<std::uint8_t> widgetMark_; // by slot
    // Marked points of a numbering the store left, by address; at most maximumPoints.
    std::unordered_map<QString, AutoPoint> widgetOrphans_;
    std::atomic<std::uint64_t> refusedNonFinite_{0};
    std::atomic<std::uint64_t> refusedOverCapacity_{0};
};

inline AutoPoint AutoPointChanges::operator[](std::size_t i) const { return store_->pointAt((*changed_)[i]); }

namespace automation_detail {
// A point's six coordinates in three pairs (NumberedCoordinates' order):
// each test below is then three operations on pairs, not six on numbers.
using Pair = NumberedCoordinates::Pair;
struct Coordinates {
    Pair a, b, c;
};
[[gnu::always_inline]] inline Coordinates coordinates(const AutoPoint::Vector& p, const AutoPoint::Vector& r) {
    Coordinates out;
    std::memcpy(&out.a, p.data(), sizeof out.a);
    std::memcpy(&out.b, r.data(), sizeof out.b);
    out.c = Pair{p[2], r[2]};
    return out;
}
[[gnu::always_inline]] inline Coordinates coordinates(const NumberedCoordinates& point) {
    return {point.position, point.rotation, point.z};
}
// x - x is 0 for a finite x and NaN for an infinity or a NaN, and a NaN
// stays in a sum: one test for all six, with no branch each.
[[gnu::always_inline]] inline bool finite(const Coordinates& c) {
    const Pair sum = (c.a - c.a) + (c.b - c.b) + (c.c - c.c);
#if defined(__SSE2__)
    return _mm_movemask_pd(_mm_cmpunord_pd(sum, sum)) == 0;
#else
    return sum[0] + sum[1] == 0;
#endif
}
[[gnu::always_inline]] inline bool finite(const NumberedAutoPoint& point) {
    return finite(coordinates(point.position, point.rotation));
}
// Whether any coordinate differs (by value: -0 is 0).
[[gnu::always_inline]] inline bool differ(const Coordinates& x, const Coordinates& y) {
#if defined(__SSE2__)
    const __m128d unequal = _mm_or_pd(_mm_or_pd(_mm_cmpneq_pd(x.a, y.a), _mm_cmpneq_pd(x.b, y.b)),
                                      _mm_cmpneq_pd(x.c, y.c));
    return _mm_movemask_pd(unequal) != 0;
#else
    const auto unequal = (x.a != y.a) | (x.b != y.b) | (x.c != y.c);
    return (unequal[0] | unequal[1]) != 0;
#endif
}
// A place written; whether the point moved or turned.
template <class Place>
[[gnu::always_inline]] inline bool movePlace(Place& stored, const AutoPoint::Vector& position,
                                             const AutoPoint::Vector& rotation,
                                             std::chrono::system_clock::time_point received) {
    const bool changed = differ(coordinates(stored.position, stored.rotation), coordinates(position, rotation));
    stored.position = position;
    stored.rotation = rotation;
    stored.lastReceived = received;
    return changed;
}
// The same from a point in registers: a pair and a number per vector.
template <class Place>
[[gnu::always_inline]] inline bool movePlace(Place& stored, const Coordinates& incoming,
                                             std::chrono::system_clock::time_point received) {
    const bool changed = differ(coordinates(stored.position, stored.rotation), incoming);
    std::memcpy(stored.position.data(), &incoming.a, sizeof incoming.a);
    std::memcpy(stored.rotation.data(), &incoming.b, sizeof incoming.b);
    stored.position[2] = incoming.c[0];
    stored.rotation[2] = incoming.c[1];
    stored.lastReceived = received;
    return changed;
}
} // namespace automation_detail

// Inline for the reader that calls it per tracker: the point in the slot
// after the last one found, a number the store found it by, not yet taken
// in this batch and without texts to let go, has only its place written.
// Anything else takes the whole way.
inline void AutomationConnectionInput::NumberedBatch::add(const NumberedCoordinates& incoming) {
    ++count_;
    AutomationConnectionInput& store = store_;
    const std::uint32_t slot = store.guess_;
    const auto coordinates = automation_detail::coordinates(incoming);
    if (slot < store.places_.size() && automation_detail::finite(coordinates)) {
        Place& place = store.places_[slot];
        if (place.key() == Place::numberedKey(incoming.number) && place.mark != store.batch_) {
            store.guess_ = slot + 1;
            place.mark = store.batch_;
            if (automation_detail::movePlace(place, coordinates, received_)) store.changedSlots_.push_back(slot);
            return;
        }
    }
    store.mergeNumbered(incoming.point(), received_);
}

template <class Read>
inline void AutomationConnectionInput::NumberedBatch::addEach(Read&& read) {
    AutomationConnectionInput& store = store_;
    Place* places = store.places_.data();
    std::size_t size = store.places_.size();
    std::uint32_t guess = store.guess_;
    const std::uint32_t mark = store.batch_; // a batch keeps its mark
    const auto received = received_;
    std::size_t count = 0;
    auto add = [&](const NumberedCoordinates& incoming) __attribute__((always_inline)) {
        ++count;
        const auto coordinates = automation_detail::coordinates(incoming);
        if (guess < size && automation_detail::finite(coordinates)) {
            Place& place = places[guess];
            if (place.key() == Place::numberedKey(incoming.number) && place.mark != mark) {
                place.mark = mark;
                if (automation_detail::movePlace(place, coordinates, received)) store.changedSlots_.push_back(guess);
                ++guess;
                return;
            }
        }
        // The whole way may add a slot (and move the table) or find one elsewhere.
        store.guess_ = guess;
        store.mergeNumbered(incoming.point(), received);
        places = store.places_.data();
        size = store.places_.size();
        guess = store.guess_;
    };
    read(add);
    store.guess_ = guess;
    count_ += count;
}

} // namespace kestrin
