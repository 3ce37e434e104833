#include "models/network/osc/OSCBundleProcessor.h"

#include "models/network/NetworkLog.h"
#include "models/network/osc/OSCBundleCapableHandler.h"

#include <fmt/format.h>

#include "foundation/WallClockDeadline.h"

#include <asio/post.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace kestrin {

void OSCWakeLateness::note(std::chrono::microseconds lateness) {
    recent_[count_ % window] = std::max<std::int64_t>(lateness.count(), 0);
    ++count_;
}

std::chrono::microseconds OSCWakeLateness::stretch(const OSCBundleLimits& limits) const {
    // One late wake-up is an outlier (a processor's first ones come late
    // while its thread and deadline warm up): wake-ups count as late once two
    // of the window were, so the first bundles cost no more than the rest.
    if (count_ < 2) return std::chrono::microseconds(0);
    // The second latest, in one pass.
    std::int64_t latest = 0, second = 0;
    for (std::size_t i = 0, n = std::min(count_, window); i < n; ++i) {
        const std::int64_t value = recent_[i];
        if (value > latest) {
            second = latest;
            latest = value;
        } else if (value > second) {
            second = value;
        }
    }
    return std::clamp(std::chrono::microseconds(second) - limits.allowedLateness, std::chrono::microseconds(0),
                      limits.finalStretch);
}

namespace {
// Far longer than a step of the final stretch takes on a core of its own.
constexpr auto kPreemptedStep = std::chrono::microseconds(200);
// The longest rest before a time tag that is waited out awake.
constexpr auto kAwakeRest = std::chrono::microseconds(50);
} // namespace

struct OSCBundleProcessor::State : std::enable_shared_from_this<State> {
    struct Held {
        OSCBundle bundle;
        std::uint64_t tag = 0; // bundle.timeTag.raw(), compared without unpacking
        std::size_t bytes = 0;
        // The holding order: the arrival, then the place among the nested
        // bundles kept from one bundle.
        std::uint64_t order = 0;
        std::uint64_t place = 0;
    };
    // A function object rather than a function, so that the sorts compare
    // inline.
    struct HeldBefore {
        bool operator()(const Held& a, const Held& b) const noexcept {
            return a.order != b.order ? a.order < b.order : a.place < b.place;
        }
    };
    static constexpr HeldBefore heldBefore{};

    // The flag as last stored on the queue, for any thread to read.
    std::atomic<bool> ignoreMirror{false};

    // Bundles and flag changes handed over from any thread, in their order;
    // one drain is queued while it is not empty, so a burst of bundles costs
    // the queue one wake-up rather than one each.
    std::mutex inboxMutex;
    std::vector<std::variant<OSCBundle, bool>> inbox;
    std::vector<std::variant<OSCBundle, bool>> draining; // on the queue

    void hand(std::variant<OSCBundle, bool> item) {
        bool first = false;
        {
            std::lock_guard lock(inboxMutex);
            first = inbox.empty();
            inbox.push_back(std::move(item));
        }
        if (first) queue->async([self = shared_from_this()] { self->drain(); });
    }

    void drain() {
        {
            std::lock_guard lock(inboxMutex);
            std::swap(inbox, draining);
        }
        // One clock reading for the whole drain, taken at its first bundle:
        // a burst would otherwise read the clock, and work out the horizon,
        // once per bundle. A bundle that falls due meanwhile is held and the
        // deadline, already past, releases it behind the drain.
        Arrival arrival;
        for (auto& item : draining) {
            if (auto* bundle = std::get_if<OSCBundle>(&item))
                process(std::move(*bundle), arrival);
            else
                setIgnoreTimeTags(std::get<bool>(item));
        }
        draining.clear();
        settle();
    }

    // Touched only on the queue.
    std::shared_ptr<SerialQueue> queue;
    bool ignoreTimeTags = false;
    Limits limits;
    // The held bundles by time tag, the earliest at `head`: a release takes
    // the next one in memory, which a thread that wakes with cold caches
    // finds at hand (a heap's pop walks lines spread over the whole heap),
    // and bundles sent in time-tag order are appended. What a drain or a
    // release admits waits in `incoming` and is merged in once, at its end.
    std::vector<Held> held;
    std::size_t head = 0;
    std::vector<Held> incoming;
    // The incoming bundles' tags and places among them, sorted by tag.
    std::vector<std::pair<std::uint64_t, std::size_t>> incomingByTag;
    std::size_t heldBytes = 0;
    std::uint64_t nextOrder = 0;
    std::uint64_t nextPlace = 0;
    // The deadline, made with the processor so that its first bundles do not
    // pay for it (nor for the queue loop's timer service); armed while any
    // is held, for the earliest time tag among them.
    std::unique_ptr<WallClockDeadline> deadline;
    bool armed = false;
    // The deadline is set for armedFor less the stretch, rather than for
    // the rest of a final stretch.
    bool wakingAhead = false;
    OSCTimeTag armedFor;
    // Moves on at every arming and disarming, so that a step of a final
    // stretch that was overtaken finds itself stale.
    std::uint64_t generation = 0;
    bool tornDown = false;
    bool limitLogged = false;
    OSCWakeLateness wakeLateness;
    // wakeLateness's stretch, worked out at each wake-up rather than at each arming.
    std::chrono::microseconds stretch{0};
    // When the last step of the final stretch ran.
    std::chrono::steady_clock::time_point lastStep;
    std::size_t dropped = 0;

    mutable std::mutex delegateMutex;
    std::weak_ptr<OSCBundleCapableHandler> delegate;

    std::shared_ptr<OSCBundleCapableHandler> lockedDelegate() const {
        std::lock_guard lock(delegateMutex);
        return delegate.lock();
    }

    void deliver(std::vector<OSCMessage> messages) const {
        if (auto target = lockedDelegate()) {
            target->handleBundleMessages(std::move(messages));
        }
    }

    // The due part of one bundle goes to the delegate; what is not yet due is
    // appended to `keep`.
    void release(OSCBundle&& bundle, const OSCTimeTag& now, std::vector<OSCBundle>& keep) const {
        if (bundle.elements.empty()) {
            return;
        }
        if (now < bundle.timeTag) {
            keep.push_back(std::move(bundle));
            return;
        }
        std::vector<OSCMessage> messages;
        messages.reserve(static_cast<std::size_t>(std::count_if(bundle.elements.begin(), bundle.elements.end(),
                                                                [](auto& element) { return element.message() != nullptr; })));
        for (auto& element : bundle.elements) {
            if (auto* message = element.message()) {
                messages.push_back(std::move(*message));
            }
        }
        if (!messages.empty()) {
            deliver(std::move(messages));
        }
        for (auto& element : bundle.elements) {
            if (auto* nested = element.bundle()) {
                release(std::move(*nested), now, keep);
            }
        }
    }

    void refuse(const char* reason, const OSCBundle& bundle) {
        ++dropped;
        if (!limitLogged) {
            limitLogged = true;
            Log::oscError(fmt::format("Dropped a held OSC bundle for {} (time tag {}.{:08x}); further drops are not logged "
                                      "until the held bundles are released",
                                      reason, bundle.timeTag.seconds, bundle.timeTag.fraction));
        }
    }

    void admit(OSCBundle&& bundle, const OSCTimeTag& horizon, std::uint64_t order) {
        if (horizon < bundle.timeTag) {
            refuse("a time tag beyond the horizon", bundle);
            return;
        }
        const std::size_t bytes = bundle.encodedSize();
        if (heldCount() >= limits.maximumBundles) {
            refuse("the count limit", bundle);
            return;
        }
        if (heldBytes + bytes > limits.maximumBytes) {
            refuse("the size limit", bundle);
            return;
        }
        heldBytes += bytes;
        hold({std::move(bundle), 0, bytes, order, nextPlace++});
    }

    std::size_t heldCount() const noexcept { return held.size() - head + incoming.size(); }

    void hold(Held&& entry) {
        entry.tag = entry.bundle.timeTag.raw();
        incoming.push_back(std::move(entry));
    }

    // The incoming bundles into their places, from the back, so that only
    // the held ones later than the earliest incoming move; bundles later
    // than all held are appended. The sort moves tags and places rather than
    // bundles, and each incoming bundle moves once, into its place.
    void mergeIncoming() {
        if (incoming.empty()) return;
        incomingByTag.clear();
        for (std::size_t i = 0; i < incoming.size(); ++i) incomingByTag.emplace_back(incoming[i].tag, i);
        std::sort(incomingByTag.begin(), incomingByTag.end());
        if (head > 0 && head == held.size()) {
            held.clear();
            head = 0;
        }
        std::size_t from = held.size();
        held.resize(from + incoming.size());
        std::size_t to = held.size();
        std::size_t next = incomingByTag.size();
        while (next > 0) {
            const auto& [tag, index] = incomingByTag[next - 1];
            if (from > head && tag < held[from - 1].tag) {
                held[--to] = std::move(held[--from]);
            } else {
                held[--to] = std::move(incoming[index]);
                --next;
            }
        }
        incoming.clear();
    }

    // Lets go of the released places at the front once they are the
    // larger part, so that the vector neither grows without end nor moves
    // its bundles at every release.
    void compact() {
        if (head == held.size()) {
            held.clear();
            head = 0;
        } else if (head >= 32 && head * 2 >= held.size()) {
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    }

    // Every held bundle, in no order, and nothing held any more.
    std::vector<Held> takeAllHeld() {
        std::vector<Held> all;
        all.reserve(heldCount());
        for (auto i = head; i < held.size(); ++i) all.push_back(std::move(held[i]));
        for (auto& entry : incoming) all.push_back(std::move(entry));
        held.clear();
        head = 0;
        incoming.clear();
        return all;
    }

    // After work that may have admitted bundles: merges them in and sets the
    // deadline for the earliest.
    void settle() {
        mergeIncoming();
        schedule();
    }

    // The clock as one drain read it, with the horizon from it; read at the
    // first bundle that needs it.
    struct Arrival {
        bool read = false;
        OSCTimeTag now;
        OSCTimeTag horizon;
    };

    void process(OSCBundle&& bundle, Arrival& arrival) {
        if (tornDown || bundle.elements.empty()) {
            return;
        }
        if (ignoreTimeTags) {
            deliver(bundle.flattenedMessages());
            return;
        }
        if (!arrival.read) {
            arrival.read = true;
            arrival.now = OSCTimeTag::now();
            arrival.horizon = OSCTimeTag::fromTimePoint(arrival.now.timePoint() + limits.horizon);
        }
        const auto& now = arrival.now;
        const auto& horizon = arrival.horizon;
        if (now < bundle.timeTag) {
            // Not due: held as it came, nothing looked into yet.
            admit(std::move(bundle), horizon, nextOrder++);
            return;
        }
        std::vector<OSCBundle> keep;
        release(std::move(bundle), now, keep);
        if (!keep.empty()) {
            const auto order = nextOrder++;
            for (auto& later : keep) {
                admit(std::move(later), horizon, order);
            }
        }
    }

    OSCTimeTag earliestHeld() const { return OSCTimeTag::fromRaw(held[head].tag); }

    // The first instant at which a time tag counts as due: its fraction
    // rounded up to the nanosecond, so that a wake-up at that instant never
    // finds the tag still ahead.
    static WallClockDeadline::TimePoint dueAt(const OSCTimeTag& tag) {
        const auto unixSeconds = static_cast<std::int64_t>(tag.seconds) - static_cast<std::int64_t>(OSCTimeTag::unixEpochOffset);
        const auto nanos = static_cast<std::int64_t>((std::uint64_t(tag.fraction) * 1000000000ull + 0xffffffffull) >> 32);
        return WallClockDeadline::TimePoint(std::chrono::seconds(unixSeconds) + std::chrono::nanoseconds(nanos));
    }

    void disarm() {
        if (deadline) deadline->disarm();
        armed = false;
        ++generation;
    }

    // Sets the deadline for the earliest held time tag, unless it is set for
    // that one already or an earlier one. With a final stretch it wakes the
    // queue that much ahead: a wake-up from sleep can come a millisecond or
    // more late on a virtual machine, so the last stretch is waited out by
    // re-posting a cheap check, which lets the queue's other work through.
    void schedule() {
        if (tornDown) return;
        if (head == held.size()) {
            disarm();
            limitLogged = false;
            return;
        }
        const OSCTimeTag earliest = earliestHeld();
        if (armed && armedFor <= earliest) return;
        armed = true;
        armedFor = earliest;
        ++generation;
        const auto wakeAt = dueAt(earliest) - stretch;
        // A tag already due without a stretch is left to the deadline too,
        // which expires at once behind the queue's other work.
        if (stretch.count() > 0 && wakeAt <= WallClockDeadline::now()) {
            if (deadline) deadline->disarm();
            lastStep = std::chrono::steady_clock::now();
            approach(generation, OSCTimeTag::now());
            return;
        }
        // The next tag after it, so that the loop is set for that one as soon
        // as this one expires.
        std::optional<WallClockDeadline::TimePoint> then;
        if (limits.finalStretch.count() == 0 && held.size() - head > 1)
            then = dueAt(OSCTimeTag::fromRaw(held[head + 1].tag));
        arm(wakeAt, true, then);
    }

    void arm(WallClockDeadline::TimePoint at, bool ahead, std::optional<WallClockDeadline::TimePoint> then = std::nullopt) {
        wakingAhead = ahead;
        deadline->armAt(at, then);
    }

    // `now` is the clock as the deadline read it: the one reading of a
    // release, since each costs on a thread that wakes with cold caches.
    void deadlineReached(WallClockDeadline::TimePoint now) {
        if (tornDown || !armed) return;
        // Only a processor with a final stretch learns how late its wake-ups
        // come; without one the stretch stays nothing.
        if (limits.finalStretch.count() > 0) {
            if (wakingAhead) noteWakeUp(now);
            lastStep = std::chrono::steady_clock::now();
        }
        approach(generation, OSCTimeTag::fromTimePoint(now));
    }

    void noteWakeUp(WallClockDeadline::TimePoint now) {
        wakeLateness.note(std::chrono::duration_cast<std::chrono::microseconds>(now - deadline->armedAt()));
        stretch = wakeLateness.stretch(limits);
    }

    // One step of the final stretch: releases what is due, or checks again
    // behind whatever else the queue has to do.
    void approach(std::uint64_t armedGeneration, const OSCTimeTag& now) {
        if (tornDown || armedGeneration != generation) return;
        if (!(now < armedFor)) {
            armed = false;
            recheck(now);
            return;
        }
        // Only the last moment is waited out awake. A longer rest is slept
        // (a thread that waits awake pays for it in CPU, and on a busy
        // machine loses the core to other threads for a whole time slice,
        // while a sleeping one is woken ahead of them), and so is the rest
        // once a step came long after the one before: other threads took the core.
        const auto steadyNow = std::chrono::steady_clock::now();
        const bool preempted = steadyNow - std::exchange(lastStep, steadyNow) > kPreemptedStep;
        if (preempted || armedFor.timePoint() - now.timePoint() > kAwakeRest) {
            arm(dueAt(armedFor), false);
            return;
        }
        asio::post(queue->executor(), queue->bind([weak = weak_from_this(), armedGeneration] {
            if (auto self = weak.lock()) self->approach(armedGeneration, OSCTimeTag::now());
        }));
    }

    void recheck(const OSCTimeTag& now) {
        if (tornDown) {
            return;
        }
        // The due ones, released in holding order; a due bundle's later
        // nested bundles are held again in its place. Delivering never calls
        // back into this state (the delegate's calls come through the inbox),
        // so the due range stays put meanwhile.
        const auto nowRaw = now.raw();
        auto stop = head;
        while (stop < held.size() && !(nowRaw < held[stop].tag)) ++stop;
        if (stop - head > 1)
            std::sort(held.begin() + static_cast<std::ptrdiff_t>(head), held.begin() + static_cast<std::ptrdiff_t>(stop),
                      heldBefore);
        std::vector<OSCBundle> keep;
        for (auto i = head; i < stop; ++i) {
            auto& entry = held[i];
            heldBytes -= entry.bytes;
            // Its memory goes now rather than when its place is reused.
            release(OSCBundle(std::move(entry.bundle)), now, keep);
            for (auto& later : keep) {
                const std::size_t size = later.encodedSize();
                heldBytes += size;
                hold({std::move(later), 0, size, entry.order, nextPlace++});
            }
            keep.clear();
        }
        head = stop;
        compact();
        settle();
    }

    void setIgnoreTimeTags(bool value) {
        if (tornDown || value == ignoreTimeTags) {
            return;
        }
        ignoreTimeTags = value;
        ignoreMirror.store(value);
        if (!value) {
            return;
        }
        auto flushed = takeAllHeld();
        std::sort(flushed.begin(), flushed.end(), heldBefore);
        heldBytes = 0;
        limitLogged = false;
        for (const auto& entry : flushed) {
            deliver(entry.bundle.flattenedMessages());
        }
        disarm();
    }
};

OSCBundleProcessor::OSCBundleProcessor(bool ignoreTimeTags, Limits limits, const SerialQueue* host)
    : queue_(host ? SerialQueue::sharingThreads(queueLabel, *host)
                  : SerialQueue::make(queueLabel, SerialQueue::Kind::ownThread)),
      state_(std::make_shared<State>()) {
    state_->queue = queue_;
    state_->ignoreMirror = ignoreTimeTags;
    state_->ignoreTimeTags = ignoreTimeTags;
    state_->limits = limits;
    // Room for a first burst, so that a processor's first bundles do not
    // pay for growing its containers one doubling at a time.
    constexpr std::size_t firstBurst = 16;
    state_->inbox.reserve(firstBurst);
    state_->draining.reserve(firstBurst);
    state_->held.reserve(firstBurst);
    state_->incoming.reserve(firstBurst);
    state_->incomingByTag.reserve(firstBurst);
    state_->deadline = std::make_unique<WallClockDeadline>(
        queue_, [weak = std::weak_ptr<State>(state_)](WallClockDeadline::TimePoint now) {
            if (auto self = weak.lock()) self->deadlineReached(now);
        });
}

OSCBundleProcessor::~OSCBundleProcessor() {
    // Behind whatever is queued, which finds the delegate gone or delivers as
    // it would have; the state lives on in the work until then.
    queue_->async([state = state_] {
        state->tornDown = true;
        state->disarm();
        state->deadline.reset();
        state->takeAllHeld();
    });
}

bool OSCBundleProcessor::ignoreTimeTags() const noexcept { return state_->ignoreMirror.load(); }

void OSCBundleProcessor::process(OSCBundle bundle) { state_->hand(std::move(bundle)); }

void OSCBundleProcessor::setIgnoreTimeTags(bool ignore) { state_->hand(ignore); }

void OSCBundleProcessor::setDelegate(std::weak_ptr<OSCBundleCapableHandler> delegate) {
    std::lock_guard lock(state_->delegateMutex);
    state_->delegate = std::move(delegate);
}

std::weak_ptr<OSCBundleCapableHandler> OSCBundleProcessor::delegate() const {
    std::lock_guard lock(state_->delegateMutex);
    return state_->delegate;
}

std::size_t OSCBundleProcessor::heldBundleCount() const {
    std::size_t count = 0;
    queue_->sync([&] { count = state_->heldCount(); });
    return count;
}

bool OSCBundleProcessor::isPolling() const {
    bool polling = false;
    queue_->sync([&] { polling = state_->armed; });
    return polling;
}

std::size_t OSCBundleProcessor::droppedBundleCount() const {
    std::size_t count = 0;
    queue_->sync([&] { count = state_->dropped; });
    return count;
}

} // namespace kestrin
