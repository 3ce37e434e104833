/*
 * Checks the event list behind the app's event log: posting, its size limit, its filters and the
 * text copied from an event. Calls to post may come from any thread and only queue an event; the
 * main loop inserts it at the front and emits eventsChanged, so the tests spin that loop before
 * they look. The filter tests use insertEvent, which takes effect at once. Events carry a number
 * in their message argument, which lets a test read the order back from the list. The copy text
 * tests depend on the process-wide default locale and restore it afterwards.
 */
#include "foundation/EventStore.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkTexts.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;

namespace {

// Counts emissions of one signal.
struct SignalCount {
    // A template, because each signal is a member pointer of its own type.
    template <typename Signal>
    SignalCount(EventStore* store, Signal signal) {
        // The slot points to this counter, but the connection lasts as long as the store. A
        // counter must therefore not be copied or moved, and the store must not emit once the
        // counter is gone.
        QObject::connect(store, signal, store, [this] { ++value; });
    }
    int count() const { return value; }
    int value = 0;
};

LocalizedStringResource numbered(std::int64_t n) { return {"TEST_EVENT_NUMBER", "%lld", {n}}; }

// Only for events built with numbered(); std::get throws if the first argument holds another type.
std::int64_t numberOf(const AppEvent& event) { return std::get<std::int64_t>(event.message.arguments.at(0)); }

AppEvent eventWith(AppEventSeverity severity, AppEventCategory category, std::int64_t n) {
    return AppEvent::make(severity, category, numbered(n));
}

TEST(EventStore, PostIsInsertedLaterOnTheMainThread) {
    EventStore store;
    SignalCount changed(&store, &EventStore::eventsChanged);
    store.post(AppEventSeverity::warning, AppEventCategory::connection,
               Texts::eventMessageConnectionConnected("Eos"));
    // Not yet: the insertion waits for the main loop, also when posted from it.
    EXPECT_TRUE(store.events().empty());
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(test::spinUntil([&] { return store.events().size() == 1; }));
    const auto& event = store.events().front();
    EXPECT_EQ(event.severity, AppEventSeverity::warning);
    EXPECT_EQ(event.category, AppEventCategory::connection);
    EXPECT_EQ(event.message, Texts::eventMessageConnectionConnected("Eos"));
    EXPECT_FALSE(event.id.isNull());
    // The absolute value allows for a difference in either direction.
    EXPECT_LE(std::abs(event.date.msecsTo(QDateTime::currentDateTime())), 5000);
    EXPECT_EQ(changed.count(), 1);
}

TEST(EventStore, KeepsTheNewest500NewestFirst) {
    EventStore store;
    for (std::int64_t i = 1; i <= 500; ++i) {
        store.post(AppEventSeverity::info, AppEventCategory::system, numbered(i));
    }
    ASSERT_TRUE(test::spinUntil([&] { return store.events().size() == 500; }));
    test::spinFor(10ms);
    EXPECT_EQ(numberOf(store.events().front()), 500);
    EXPECT_EQ(numberOf(store.events().back()), 1);

    store.post(AppEventSeverity::info, AppEventCategory::system, numbered(501));
    // The size stays at 500 when the 501st event arrives, so the wait has to look at the front
    // event instead.
    ASSERT_TRUE(test::spinUntil([&] { return numberOf(store.events().front()) == 501; }));
    ASSERT_EQ(store.events().size(), 500u);
    EXPECT_EQ(numberOf(store.events().back()), 2); // the first one posted is the one gone
    for (std::size_t i = 0; i < store.events().size(); ++i) {
        // Index 0 holds 501 and index 499 holds 2, with no gap or repeat between them.
        ASSERT_EQ(numberOf(store.events()[i]), 501 - static_cast<std::int64_t>(i));
    }
}

TEST(EventStore, PostsFromManyThreadsAllLandOnMainInEachThreadsOrder) {
    EventStore store;
    std::atomic<int> offMain{0};
    // Connected without a context object, so the lambda runs on whichever thread emits. With one,
    // Qt would queue the call to the context's thread and an emission from a worker would go
    // unnoticed.
    QObject::connect(&store, &EventStore::eventsChanged, [&] {
        if (!isMainThread()) ++offMain;
    });
    constexpr int threads = 8;
    constexpr int perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // The number encodes thread and position: the fifth post of thread 3 is 3004,
                // which the loop below splits into 3 and 4.
                store.post(AppEventSeverity::info, AppEventCategory::connection, numbered(t * 1000 + i));
            }
        });
    }
    for (auto& worker : workers) worker.join();
    // 8 * 50 = 400 events stay below the limit of 500, so none are pushed out and the exact total
    // can be awaited.
    ASSERT_TRUE(test::spinUntil([&] { return store.events().size() == threads * perThread; }));
    EXPECT_EQ(offMain.load(), 0);

    // Newest first: within one thread the numbers go down.
    std::vector<int> last(threads, perThread);
    // Each thread's entry starts at 50, so the first event met from a thread must be its number
    // 49, the next 48, and so on. Events of different threads may interleave freely.
    for (const auto& event : store.events()) {
        const auto n = numberOf(event);
        const int t = static_cast<int>(n / 1000);
        const int i = static_cast<int>(n % 1000);
        ASSERT_EQ(i, last[t] - 1) << "thread " << t;
        last[t] = i;
    }
}

// A burst of posts, however long, is inserted with a bounded number of
// notifications: each one rebuilds the event list.
TEST(EventStore, ABurstOfPostsNotifiesAFewTimesNotOncePerEvent) {
    EventStore store;
    SignalCount changed(&store, &EventStore::eventsChanged);
    constexpr std::int64_t burst = 10000;
    for (std::int64_t i = 1; i <= burst; ++i) store.post(AppEventSeverity::info, AppEventCategory::connection, numbered(i));
    // The emptiness test has to come first, since front() on an empty list is undefined. Waiting
    // for the size would not do either: the list is full long before the last post is in.
    ASSERT_TRUE(test::spinUntil([&] { return !store.events().empty() && numberOf(store.events().front()) == burst; }));
    EXPECT_LE(changed.count(), 3);
    ASSERT_EQ(store.events().size(), EventStore::capacity);
    for (std::size_t i = 0; i < store.events().size(); ++i) {
        // From 10000 downwards: the burst is far larger than the list, and what remains must be
        // its newest end without gaps.
        ASSERT_EQ(numberOf(store.events()[i]), burst - static_cast<std::int64_t>(i));
    }

    // A post whose notification is held back is in the list already; the
    // notification follows.
    const int told = changed.count();
    store.post(AppEventSeverity::info, AppEventCategory::connection, numbered(burst + 1));
    ASSERT_TRUE(test::spinUntil([&] { return numberOf(store.events().front()) == burst + 1; }));
    EXPECT_TRUE(test::spinUntil([&] { return changed.count() == told + 1; }));
}

TEST(EventStore, EqualPostsAreDistinctEvents) {
    EventStore store;
    store.post(AppEventSeverity::error, AppEventCategory::recording, LocalizedStringResource::plain("K"));
    store.post(AppEventSeverity::error, AppEventCategory::recording, LocalizedStringResource::plain("K"));
    ASSERT_TRUE(test::spinUntil([&] { return store.events().size() == 2; }));
    // Both posts agree in severity, category and message, so the id is what reliably tells them
    // apart.
    EXPECT_NE(store.events()[0].id, store.events()[1].id);
    EXPECT_FALSE(store.events()[0] == store.events()[1]);
    EXPECT_TRUE(store.events()[0] == store.events()[0]);
}

TEST(EventStore, PendingPostToADestroyedStoreIsDropped) {
    auto store = std::make_unique<EventStore>();
    store->post(AppEventSeverity::info, AppEventCategory::system, numbered(1));
    // The main loop has not turned since the post, so the insertion is still queued when the store
    // is destroyed.
    store.reset();
    // Often made at the freed store's address: the pending insertion must not
    // land in it (and, under the address sanitizer, must not touch freed memory).
    auto next = std::make_unique<EventStore>();
    test::spinFor(20ms);
    EXPECT_TRUE(next->events().empty());
}

class EventStoreFilters : public ::testing::Test {
protected:
    void SetUp() override {
        // Inserted oldest first, so events() is 6, 5, ... 1.
        store.insertEvent(eventWith(AppEventSeverity::info, AppEventCategory::system, 1));
        store.insertEvent(eventWith(AppEventSeverity::warning, AppEventCategory::connection, 2));
        store.insertEvent(eventWith(AppEventSeverity::error, AppEventCategory::recording, 3));
        store.insertEvent(eventWith(AppEventSeverity::warning, AppEventCategory::recording, 4));
        store.insertEvent(eventWith(AppEventSeverity::error, AppEventCategory::capture, 5));
        store.insertEvent(eventWith(AppEventSeverity::info, AppEventCategory::connection, 6));
    }
    // Reduces the filtered events to their numbers, so that content and order can be compared with
    // a plain list.
    std::vector<std::int64_t> filtered() const {
        std::vector<std::int64_t> numbers;
        for (const auto& event : store.filteredEvents()) numbers.push_back(numberOf(event));
        return numbers;
    }
    EventStore store;
};

TEST_F(EventStoreFilters, MatchExactlyAndKeepTheOrder) {
    struct Case {
        std::optional<AppEventSeverity> severity;
        std::optional<AppEventCategory> category;
        std::vector<std::int64_t> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {6, 5, 4, 3, 2, 1}},
        {AppEventSeverity::warning, std::nullopt, {4, 2}}, // warnings only, not errors
        {AppEventSeverity::info, std::nullopt, {6, 1}},
        {std::nullopt, AppEventCategory::recording, {4, 3}},
        {AppEventSeverity::error, AppEventCategory::recording, {3}},
        {AppEventSeverity::info, AppEventCategory::actions, {}},
        {std::nullopt, AppEventCategory::composition, {}},
    };
    for (const auto& c : cases) {
        // Both filters are set in every round, an empty optional included, so nothing is left over
        // from the case before. They apply together: error with recording leaves only 3, since 4
        // is a warning and 5 belongs to capture.
        store.setSelectedSeverity(c.severity);
        store.setSelectedCategory(c.category);
        EXPECT_EQ(filtered(), c.expected) << "severity " << (c.severity ? int(*c.severity) : -1) << " category "
                                          << (c.category ? int(*c.category) : -1);
    }
}

TEST_F(EventStoreFilters, ClearEmptiesTheListAndKeepsTheFilters) {
    store.setSelectedSeverity(AppEventSeverity::error);
    store.setSelectedCategory(AppEventCategory::capture);
    // The counters are attached after the filters are set, so they see only what clear() emits.
    SignalCount changed(&store, &EventStore::eventsChanged);
    SignalCount severityChanged(&store, &EventStore::selectedSeverityChanged);
    store.clear();
    EXPECT_TRUE(store.events().empty());
    EXPECT_TRUE(store.filteredEvents().empty());
    EXPECT_EQ(store.selectedSeverity(), AppEventSeverity::error);
    EXPECT_EQ(store.selectedCategory(), AppEventCategory::capture);
    EXPECT_EQ(changed.count(), 1);
    store.clear(); // already empty: no change to report
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(severityChanged.count(), 0);
}

TEST_F(EventStoreFilters, SettingAnEqualFilterDoesNotNotify) {
    SignalCount severityChanged(&store, &EventStore::selectedSeverityChanged);
    SignalCount categoryChanged(&store, &EventStore::selectedCategoryChanged);
    // A new store has no filter, so these two calls change nothing.
    store.setSelectedSeverity(std::nullopt);
    store.setSelectedCategory(std::nullopt);
    EXPECT_EQ(severityChanged.count(), 0);
    EXPECT_EQ(categoryChanged.count(), 0);
    store.setSelectedSeverity(AppEventSeverity::warning);
    store.setSelectedSeverity(AppEventSeverity::warning);
    store.setSelectedCategory(AppEventCategory::actions);
    store.setSelectedCategory(AppEventCategory::actions);
    EXPECT_EQ(severityChanged.count(), 1);
    EXPECT_EQ(categoryChanged.count(), 1);
    store.setSelectedSeverity(std::nullopt);
    // Going back to no filter is a change like any other and is reported.
    EXPECT_EQ(severityChanged.count(), 2);
}

// The valid raw values run from 0 to 2; the numbers just outside on either side must give no
// severity rather than the nearest one.
TEST(AppEventSeverity, RawValues) {
    EXPECT_EQ(appEventSeverityFromRaw(0), AppEventSeverity::info);
    EXPECT_EQ(appEventSeverityFromRaw(2), AppEventSeverity::error);
    EXPECT_EQ(appEventSeverityFromRaw(-1), std::nullopt);
    EXPECT_EQ(appEventSeverityFromRaw(3), std::nullopt);
}

// Fixes the default locale for each test, because AppEvent::dateText(date) without a locale
// argument and the labels in the copied text could otherwise vary with the machine.
class CopyText : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(previous); }
    // Initialised when the fixture is constructed, before SetUp changes the default, so it holds
    // the locale to go back to.
    const QLocale previous;
    // Day and month differ, so swapping them shows; their single digits and those of the minutes
    // and seconds reveal padding, and 13 o'clock tells a 12-hour clock from a 24-hour one.
    const QDateTime date{QDate(2031, 3, 4), QTime(13, 5, 9)};
};

TEST_F(CopyText, JoinsLabelsDateAndMessage) {
    AppEvent event{QUuid::createUuid(), date, AppEventSeverity::warning, AppEventCategory::connection,
                   Texts::eventMessageConnectionDisconnectedError("Eos", "timed out")};
    // Taken from the same function the date tests check, so this test is about how the parts are
    // joined and not about the date format.
    const QString dateText = AppEvent::dateText(date);
    EXPECT_EQ(event.copyText(), "[Warning] [Connection] " + dateText + " - Eos disconnected: timed out");
    EXPECT_FALSE(event.copyText().contains(u'\n'));

    AppEvent empty{QUuid::createUuid(), date, AppEventSeverity::info, AppEventCategory::system,
                   LocalizedStringResource{"", "", {}}};
    EXPECT_EQ(empty.copyText(), "[Info] [System] " + dateText + " - ");
}

// The locale's own numeric month and day, its clock's hour with its
// day-period marker, minutes and seconds, as the locale data (CLDR) writes
// them; "\u202f" is the narrow no-break space before a day period.
TEST_F(CopyText, DateHasMonthDayAndSecondsButNoYearOrZone) {
    struct Case {
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("3/4, 1:05:09\u202fPM")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("4.3., 13:05:09")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("04/03, 13:05:09")},
        // The C locale is the POSIX locale: numbers, not "4 3".
        {QLocale::c(), QStringLiteral("3/4, 1:05:09\u202fPM")},
        {QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("3/4 13:05:09")},
        // The marker stands where the locale puts it, before the hour.
        {QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("3. 4. \uc624\ud6c4 1:05:09")},
        {QLocale(QLocale::French, QLocale::France), QStringLiteral("04/03 13:05:09")},
        {QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("3/4 13:05:09")},
        // The locale's own digits.
        {QLocale(QLocale::Arabic, QLocale::Egypt),
         QStringLiteral("\u0664\u200f/\u0663\u060c \u0661:\u0660\u0665:\u0660\u0669 \u0645")},
    };
    for (const auto& c : cases) {
        // The locale is passed in, so the default set by the fixture plays no part here.
        const QString text = AppEvent::dateText(date, c.locale);
        SCOPED_TRACE(c.locale.name().toStdString() + ": " + text.toStdString());
        EXPECT_EQ(text, c.expected);
        // Dates are kept in UTC and shown in local time.
        EXPECT_EQ(AppEvent::dateText(date.toUTC(), c.locale), text);
    }
}

} // namespace
