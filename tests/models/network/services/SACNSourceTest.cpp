// What the status output relies on from the E1.31 source: the universe
// description's limits and the operations that must fail.
#include "models/network/services/SACNSource.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// make clamps and pads instead of refusing: 65535 becomes universe 63999, 0 becomes 1, and a
// priority of 255 becomes 200. Short lists are filled with zeros to 512 slots, so the one level
// and two priorities given here leave index 2 of the priorities at 0.
TEST(SACNSourceTest, AUniverseDescriptionIsBroughtIntoTheStandardsLimits) {
    struct Case {
        const char* name;
        int number;
        int priority;
        std::uint16_t wantNumber;
        std::uint8_t wantPriority;
    };
    for (const auto& c : {Case{"in range", 901, 90, 901, 90}, Case{"universe 0", 0, 100, 1, 100},
                          Case{"above 63999", 65535, 100, 63999, 100}, Case{"priority above 200", 7, 255, 7, 200}}) {
        SCOPED_TRACE(c.name);
        const auto universe = SACNSourceUniverse::make(c.number, c.priority, {1}, std::vector<std::uint8_t>{250, 90});
        EXPECT_EQ(universe.number, c.wantNumber);
        EXPECT_EQ(universe.priority, c.wantPriority);
        ASSERT_EQ(universe.levels.size(), 512u);
        EXPECT_EQ(universe.levels[0], 1);
        EXPECT_EQ(universe.levels[511], 0);
        ASSERT_TRUE(universe.priorities);
        ASSERT_EQ(universe.priorities->size(), 512u);
        EXPECT_EQ((*universe.priorities)[0], 200) << "per-slot priorities are limited as well";
        EXPECT_EQ((*universe.priorities)[1], 90);
        EXPECT_EQ((*universe.priorities)[2], 0);
    }
    // An absent list stays absent and isn't padded to 512 zeros, which would be priorities of
    // their own.
    EXPECT_FALSE(SACNSourceUniverse::make(1, 100, {}, std::nullopt).priorities) << "none asked, none sent";
}

// The cases share one source and run in the order listed, each on the state left by those before
// it. The second start fails only because the first succeeded, and the checks after the loop read
// what the whole run left behind.
TEST(SACNSourceTest, OperationsOnWhatDoesNotExistFailWithTheirKind) {
    SACNSource::Config config;
    config.interfaces = {"lo"};
    auto source = SACNSource::make(config);
    // The operations return an optional error, so an empty result means success.
    ASSERT_FALSE(source->addUniverse(SACNSourceUniverse::make(5, 100, {1}, std::vector<std::uint8_t>{100, 100})));
    using Kind = SACNSourceError::Kind;
    struct Case {
        const char* name;
        // Holding the call in a function delays it until the loop reaches its case; building the
        // table runs nothing.
        std::function<std::optional<SACNSourceError>()> call;
        std::optional<Kind> kind;
    };
    // updateLevel takes the slot index from 0, then the universe, the level and the slot's
    // priority. Index 511 is therefore the last slot, and 512 is the first one refused.
    const std::vector<Case> cases{
        {"level of slot 512", [&] { return source->updateLevel(511, 5, 9, 100); }, std::nullopt},
        {"level of slot 513", [&] { return source->updateLevel(512, 5, 9, 100); }, Kind::slotOutOfRange},
        {"slot priority 201", [&] { return source->updateLevel(0, 5, 9, 201); }, Kind::priorityOutOfRange},
        {"unknown universe", [&] { return source->updateLevel(0, 6, 9, 100); }, Kind::noSuchUniverse},
        {"update unknown", [&] { return source->updateUniverse(SACNSourceUniverse::make(6, 1, {}, {})); },
         Kind::noSuchUniverse},
        {"add twice", [&] { return source->addUniverse(SACNSourceUniverse::make(5, 1, {}, {})); }, Kind::universeExists},
        {"remove unknown", [&] { return source->removeUniverse(6); }, Kind::noSuchUniverse},
        {"first start", [&] { return source->start(); }, std::nullopt},
        {"second start", [&] { return source->start(); }, Kind::alreadyStarted},
        {"move to a missing interface", [&] { return source->setInterfaces({"nosuch0"}); }, Kind::socket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = c.call();
        // Ends the test at the first mismatch, since later cases would start from the wrong state.
        // It also ensures that kind holds a value where it is dereferenced below.
        ASSERT_EQ(error.has_value(), c.kind.has_value()) << (error ? error->description : "");
        if (error) {
            EXPECT_EQ(error->kind, *c.kind);
            EXPECT_FALSE(error->description.empty());
        }
    }
    // The 9 comes from the first case, the one level update that was accepted.
    EXPECT_EQ(source->universe(5)->levels[511], 9);
    // The case with priority 201 aimed at this slot, which still has the 100 it was added with.
    EXPECT_EQ((*source->universe(5)->priorities)[0], 100) << "a refused level changes nothing";
    EXPECT_TRUE(source->isStarted()) << "a failed move keeps the sockets it had";
    source->stop();
    EXPECT_FALSE(source->isStarted());
}

} // namespace
} // namespace kestrin
