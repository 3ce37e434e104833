// Per-key sequencing of the store and one-batch-at-a-time delivery.
#include "families/digico/model/DiGiCoStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace kestrin {
namespace {

using K = DiGiCoStateKey;
using B = DiGiCoBusType;

DiGiCoConsole console(std::string name, std::optional<double> input1 = std::nullopt) {
    DiGiCoConsole c;
    c.name = std::move(name);
    if (input1) c.channels[K::channel(B::input, 1)] = DiGiCoChannel{B::input, 1, "Kick", *input1, false, false};
    return c;
}

// As the engine and the store hand consoles on: shared, read only.
std::shared_ptr<const DiGiCoConsole> shared(DiGiCoConsole c) { return std::make_shared<const DiGiCoConsole>(std::move(c)); }
std::shared_ptr<const DiGiCoConsole> named(std::string name, std::optional<double> input1 = std::nullopt) {
    return shared(console(std::move(name), input1));
}

TEST(DiGiCoStore, AcceptsKeysNoOlderThanTheirLastSequence) {
    DiGiCoStore store;
    const QUuid id = QUuid::createUuid();
    // First update: from the empty console, every key accepted.
    auto first = store.applyNow({id, 5, {K::console(), K::channel(B::input, 1)}, named("A", -10)});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first->console, console("A", -10));

    // The same sequence again is accepted.
    EXPECT_TRUE(store.applyNow({id, 5, {K::console()}, named("B")}));
    // A newer channel value; an older one arriving late is dropped.
    EXPECT_TRUE(store.applyNow({id, 7, {K::channel(B::input, 1)}, named("ignored", -3)}));
    EXPECT_FALSE(store.applyNow({id, 6, {K::channel(B::input, 1)}, named("C", -20)}));
    // A late update with both keys: only the name, last set at 5, is taken.
    const auto partly = store.applyNow({id, 6, {K::console(), K::channel(B::input, 1)}, named("D", -30)});
    ASSERT_TRUE(partly);
    EXPECT_EQ(partly->keys, (DiGiCoStateKeys{K::console()}));
    EXPECT_EQ(partly->console->name, "D");
    EXPECT_EQ(partly->console->channels.at(K::channel(B::input, 1)).decibels, -3.0);

    // An accepted channel key whose channel is gone removes it.
    const auto removed = store.applyNow({id, 8, {K::channel(B::input, 1)}, named("E")});
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->console->channels.empty());
    EXPECT_EQ(removed->console->name, "D");

    // Connections are kept apart.
    const auto other = store.applyNow({QUuid::createUuid(), 1, {K::console()}, named("Other")});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->console->name, "Other");
}

// One update of many channels at once, some newer than what is stored and
// some older, sets, adds and removes each channel its keys name, and no other.
TEST(DiGiCoStore, AnUpdateOfManyChannelsTakesEachAcceptedOneAlone) {
    DiGiCoStore store;
    const QUuid id = QUuid::createUuid();
    const auto ch = [](B bus, std::int64_t n, double db) { return DiGiCoChannel{bus, n, "Ch", db, false, false}; };
    DiGiCoConsole first;
    for (const auto bus : {B::input, B::aux})
        for (std::int64_t n = 1; n <= 6; ++n) first.channels[K::channel(bus, n)] = ch(bus, n, -double(n));
    DiGiCoStateKeys all{K::console()};
    for (const auto& [key, channel] : first.channels) all.insert(key);
    ASSERT_TRUE(store.applyNow({id, 10, all, shared(first)}));
    // Input 2 and aux 5 were set later than the update below.
    ASSERT_TRUE(store.applyNow({id, 20, {K::channel(B::input, 2), K::channel(B::aux, 5)}, shared(first)}));

    DiGiCoConsole next = first;
    next.name = "Desk";
    for (auto& [key, channel] : next.channels) channel.decibels = -50.0;
    next.channels.erase(K::channel(B::input, 1));          // gone
    next.channels.erase(K::channel(B::aux, 6));            // gone, though its key is not named
    next.channels[K::channel(B::input, 7)] = ch(B::input, 7, -7); // new
    const DiGiCoStateKeys keys{K::console(),           K::channel(B::input, 1), K::channel(B::input, 2),
                               K::channel(B::input, 4), K::channel(B::input, 7), K::channel(B::aux, 1),
                               K::channel(B::aux, 5)};
    const auto change = store.applyNow({id, 15, keys, shared(next)});
    ASSERT_TRUE(change);
    EXPECT_EQ(change->keys, (DiGiCoStateKeys{K::console(), K::channel(B::input, 1), K::channel(B::input, 4),
                                             K::channel(B::input, 7), K::channel(B::aux, 1)}));
    DiGiCoConsole want = first;
    want.name = "Desk";
    want.channels.erase(K::channel(B::input, 1));
    want.channels[K::channel(B::input, 4)].decibels = -50.0;
    want.channels[K::channel(B::input, 7)] = ch(B::input, 7, -7);
    want.channels[K::channel(B::aux, 1)].decibels = -50.0;
    EXPECT_EQ(*change->console, want);
}

// Keys come mostly in order, but not always (a session change names the
// inventory, then channels, then the snapshot): the set stays sorted and
// unique whichever way, as a standard set would be.
TEST(DiGiCoStateKeys, KeepsTheKeysOfAStandardSetWhateverTheOrder) {
    const std::vector<K> pool{K::console(), K::session(), K::snapshot(), K::inventory(), K::channel(B::input, 1),
                              K::channel(B::input, 2), K::channel(B::input, 20), K::channel(B::aux, 1)};
    struct Case {
        const char* name;
        std::vector<int> first, second;
    };
    const std::vector<Case> cases{
        {"in order, disjoint", {0, 1}, {2, 4, 5}},
        {"second before first", {4, 5, 6}, {0, 3}},
        {"interleaved, with repeats", {6, 1, 4, 1, 7}, {5, 0, 6, 7, 2}},
        {"one empty", {}, {3, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiGiCoStateKeys a, b;
        std::set<K> wantA, wantB;
        for (const int i : c.first) a.insert(a.end(), pool[std::size_t(i)]), wantA.insert(pool[std::size_t(i)]);
        for (const int i : c.second) b.insert(pool[std::size_t(i)]), wantB.insert(pool[std::size_t(i)]);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), wantA.begin(), wantA.end()));
        for (const auto& key : pool) EXPECT_EQ(a.count(key), wantA.count(key));
        bool shared = false;
        for (const auto& key : wantA) shared = shared || wantB.count(key);
        EXPECT_EQ(a.intersects(b), shared);
        EXPECT_EQ(b.intersects(a), shared);
        a.merge(b);
        wantA.merge(wantB);
        EXPECT_TRUE(std::equal(a.begin(), a.end(), wantA.begin(), wantA.end()));
        EXPECT_EQ(a, DiGiCoStateKeys(wantA.begin(), wantA.end()));
    }
}

// A copy is made into the previous one only when that came back, and then
// only the named pieces are copied: whether the previous copy is back or
// still held, each copy equals the console it was made from.
TEST(DiGiCoConsolePool, EachCopyEqualsItsConsoleWhetherOrNotThePreviousCameBack) {
    const auto pool = DiGiCoConsolePool::make();
    DiGiCoConsole c = console("Desk", -10.0);
    c.channels[K::channel(B::input, 2)] = DiGiCoChannel{B::input, 2, "Snare", -20.0, false, false};
    c.channelCounts[B::input] = 2;
    auto previous = pool->copy(c);
    ASSERT_EQ(*previous, c);
    struct Step {
        const char* name;
        std::function<void(DiGiCoConsole&)> change;
        DiGiCoStateKeys keys;
        bool keepPrevious;
    };
    const std::vector<Step> steps{
        {"a fader moves", [](DiGiCoConsole& d) { d.channels[K::channel(B::input, 1)].decibels = -3.0; },
         {K::channel(B::input, 1)}, false},
        {"a channel comes and one goes, the name changes",
         [](DiGiCoConsole& d) {
             d.name = "Renamed";
             d.channels.erase(K::channel(B::input, 1));
             d.channels[K::channel(B::aux, 1)] = DiGiCoChannel{B::aux, 1, "Wedge", -5.0, true, false};
         },
         {K::console(), K::channel(B::input, 1), K::channel(B::aux, 1)}, false},
        {"the previous copy is still held", [](DiGiCoConsole& d) { d.channels[K::channel(B::input, 2)].isMuted = true; },
         {K::channel(B::input, 2)}, true},
        {"after a copy that was still held", [](DiGiCoConsole& d) {
             d.snapshot = DiGiCoSnapshot{3, 3, "Act 2", std::nullopt};
             d.channelCounts[B::aux] = 1;
         },
         {K::snapshot(), K::inventory()}, false},
        {"an older copy is back, the previous is held", [](DiGiCoConsole& d) { d.sessionFilename = "Show 2"; },
         {K::session()}, true},
    };
    std::shared_ptr<const DiGiCoConsole> held;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(c);
        if (step.keepPrevious) held = previous;
        previous.reset();
        previous = pool->copy(c, step.keys);
        EXPECT_EQ(*previous, c);
        if (!step.keepPrevious) held.reset();
    }
}

TEST(DiGiCoStoreChangeCoalescer, MergesWhatArrivesDuringADelivery) {
    std::vector<DiGiCoStoreChange> delivered;
    std::function<void()> complete;
    auto coalescer = std::make_shared<DiGiCoStoreChangeCoalescer>(
        [&](const DiGiCoStoreChange& change, std::function<void()> completion) {
            delivered.push_back(change);
            complete = std::move(completion);
        });
    const QUuid id = QUuid::createUuid();
    coalescer->submit({id, {K::console()}, named("1")});
    ASSERT_EQ(delivered.size(), 1u);
    coalescer->submit({id, {K::session()}, named("2")});
    coalescer->submit({id, {K::snapshot()}, named("3")});
    coalescer->submit({id, {K::channel(B::aux, 2)}, named("4")});
    EXPECT_EQ(delivered.size(), 1u);
    complete();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].console->name, "4");
    EXPECT_EQ(delivered[1].keys, (DiGiCoStateKeys{K::session(), K::snapshot(), K::channel(B::aux, 2)}));
    complete();
    EXPECT_FALSE(coalescer->isDelivering());

    // A completion after the coalescer went does nothing.
    coalescer->submit({id, {K::console()}, named("5")});
    auto late = std::move(complete);
    coalescer.reset();
    late();
}

} // namespace
} // namespace kestrin
