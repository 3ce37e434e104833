#include "foundation/WallClockDeadline.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using TimePoint = WallClockDeadline::TimePoint;

// A deadline on a queue of its own thread (whose expiries skip the strand)
// or of the shared pool (whose several threads reach the loop's wait in
// turn), with what its expiries were told.
class Fixture {
public:
    explicit Fixture(SerialQueue::Kind kind)
        : queue_(SerialQueue::make("test.wallClockDeadline", kind)),
          deadline_(std::make_unique<WallClockDeadline>(queue_, [this](TimePoint now) {
              std::lock_guard lock(mutex_);
              expiries_.push_back({now, std::chrono::system_clock::now(), queue_->isCurrent()});
          })) {}
    ~Fixture() {
        queue_->sync([&] { deadline_.reset(); });
    }

    struct Expiry {
        TimePoint told;
        TimePoint seen;
        bool onQueue;
    };
    std::vector<Expiry> expiries() {
        std::lock_guard lock(mutex_);
        return expiries_;
    }
    void onQueue(const std::function<void(WallClockDeadline&)>& work) {
        queue_->sync([&] { work(*deadline_); });
    }

private:
    std::shared_ptr<SerialQueue> queue_;
    std::mutex mutex_;
    std::vector<Expiry> expiries_;
    std::unique_ptr<WallClockDeadline> deadline_;
};

TimePoint in(std::chrono::milliseconds offset) { return WallClockDeadline::now() + offset; }

TEST(WallClockDeadlineTest, ExpiresOncePerArmingOnItsQueueNeverEarly) {
    struct Case {
        const char* name;
        // Arms (the deadline, and the time it will likely be armed for
        // next), then returns the time the one expiry is due, or nothing.
        std::function<std::optional<TimePoint>(WallClockDeadline&)> arm;
    };
    const Case cases[] = {
        {"alone", [](WallClockDeadline& d) { const auto at = in(40ms); d.armAt(at); return std::optional(at); }},
        // The second timer fires at its own time, when the deadline is no
        // longer armed: nothing more is told.
        {"with the next time", [](WallClockDeadline& d) { const auto at = in(40ms); d.armAt(at, in(80ms)); return std::optional(at); }},
        {"armed again later", [](WallClockDeadline& d) {
             d.armAt(in(30ms), in(60ms));
             const auto at = in(70ms);
             d.armAt(at);
             return std::optional(at);
         }},
        {"armed again sooner", [](WallClockDeadline& d) {
             d.armAt(in(90ms));
             const auto at = in(30ms);
             d.armAt(at, in(90ms));
             return std::optional(at);
         }},
        {"already past", [](WallClockDeadline& d) { const auto at = in(-1s); d.armAt(at); return std::optional(at); }},
        // The past time's expiry is already on its way when the later one
        // replaces it: it must not count for the later one.
        {"armed later after a past time", [](WallClockDeadline& d) {
             d.armAt(in(-1s), in(40ms));
             const auto at = in(40ms);
             d.armAt(at);
             return std::optional(at);
         }},
        {"disarmed", [](WallClockDeadline& d) {
             d.armAt(in(30ms), in(50ms));
             d.disarm();
             return std::optional<TimePoint>();
         }},
    };
    for (const auto kind : {SerialQueue::Kind::ownThread, SerialQueue::Kind::shared})
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(kind == SerialQueue::Kind::shared ? "shared pool" : "own thread");
        Fixture fixture(kind);
        std::optional<TimePoint> due;
        fixture.onQueue([&](WallClockDeadline& d) {
            due = c.arm(d);
            EXPECT_EQ(d.isArmed(), due.has_value());
        });
        std::this_thread::sleep_for(150ms);
        const auto expiries = fixture.expiries();
        ASSERT_EQ(expiries.size(), due ? 1u : 0u);
        if (!due) continue;
        EXPECT_TRUE(expiries[0].onQueue);
        EXPECT_GE(expiries[0].told, *due) << "expired early";
        EXPECT_LE(expiries[0].told, expiries[0].seen);
        fixture.onQueue([](WallClockDeadline& d) { EXPECT_FALSE(d.isArmed()); });
    }
}

// A series armed one after another, each with the next as its successor,
// as held time tags are: every one expires, in order, none early.
TEST(WallClockDeadlineTest, ASeriesArmedInTurnExpiresInOrder) {
    for (const auto kind : {SerialQueue::Kind::ownThread, SerialQueue::Kind::shared}) {
        SCOPED_TRACE(kind == SerialQueue::Kind::shared ? "shared pool" : "own thread");
        std::vector<TimePoint> series;
        const auto start = in(20ms);
        for (int i = 0; i < 20; ++i) series.push_back(start + std::chrono::milliseconds(3 * i));
        auto queue = SerialQueue::make("test.wallClockDeadline", kind);
        std::mutex mutex;
        std::vector<TimePoint> told;
        std::size_t next = 0;
        std::unique_ptr<WallClockDeadline> deadline;
        const auto armNext = [&] {
            if (next >= series.size()) return;
            const auto at = series[next++];
            deadline->armAt(at, next < series.size() ? std::optional(series[next]) : std::nullopt);
        };
        queue->sync([&] {
            deadline = std::make_unique<WallClockDeadline>(queue, [&](TimePoint now) {
                {
                    std::lock_guard lock(mutex);
                    told.push_back(now);
                }
                armNext();
            });
            armNext();
        });
        std::this_thread::sleep_for(series.back() - WallClockDeadline::now() + 100ms);
        queue->sync([&] { deadline.reset(); });
        std::lock_guard lock(mutex);
        ASSERT_EQ(told.size(), series.size());
        for (std::size_t i = 0; i < series.size(); ++i) EXPECT_GE(told[i], series[i]) << i;
    }
}

} // namespace
} // namespace kestrin
