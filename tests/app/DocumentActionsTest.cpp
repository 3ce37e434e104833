// OSC actions reach the show document through the coordinator: show name
// and number, their steps at the ends of the range, and the composition
// switch by OSC id.
#include "app/AppCoordinator.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/layout/composition/Composition.h"
#include "models/settings/PortableSettings.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;

class DocumentActionsTest : public test::DesktopHomeTest {
protected:
    void send(const std::string& address, std::vector<OSCArgument> arguments = {}) {
        // The processor drops a repeat of one address within its interval.
        std::this_thread::sleep_for(OSCActionsProcessor::repeatInterval + 20ms);
        coordinator->oscActionsProcessor().receive(OSCMessage{address, std::move(arguments)});
    }
    PortableSettings& document() { return *coordinator->portableSettings(); }
    std::int64_t showNumberAfter(const std::string& address, std::vector<OSCArgument> arguments = {}) {
        const auto before = document().recording().showNumber;
        send(address, std::move(arguments));
        spinUntil([&] { return document().recording().showNumber != before; }, 1s);
        return document().recording().showNumber;
    }

    std::unique_ptr<AppCoordinator> coordinator = std::make_unique<AppCoordinator>();
};

TEST_F(DocumentActionsTest, ShowNameAndNumberFollowTheCommandsWithinTheRange) {
    send("/kestrin/showname/set", {OSCArgument(std::string("Act One"))});
    ASSERT_TRUE(spinUntil([&] { return document().recording().showName == "Act One"; }));

    struct Step {
        const char* address;
        std::vector<OSCArgument> arguments;
        std::int64_t expected;
    };
    const std::vector<Step> steps = {
        {"/kestrin/shownumber/set", {OSCArgument(std::int32_t{41})}, 41},
        {"/kestrin/shownumber/plus", {}, 42},
        {"/kestrin/shownumber/minus", {}, 41},
        {"/kestrin/shownumber/set", {OSCArgument(std::int32_t{0})}, 41},      // below the range
        {"/kestrin/shownumber/set", {OSCArgument(std::int32_t{100001})}, 41}, // above it
        {"/kestrin/shownumber/set", {OSCArgument(std::int32_t{100000})}, 100000},
        {"/kestrin/shownumber/plus", {}, 100000}, // stays at the top
        {"/kestrin/shownumber/reset", {}, 1},
        {"/kestrin/shownumber/minus", {}, 1}, // stays at the bottom
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.address);
        EXPECT_EQ(showNumberAfter(step.address, step.arguments), step.expected);
    }
}

TEST_F(DocumentActionsTest, CompositionSetActivatesTheCompositionWithThatOSCId) {
    const auto first = document().composition(document().addComposition(Resolution(1920, 1080)));
    const auto second = document().composition(document().addComposition(Resolution(1920, 1080)));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first->oscId(), second->oscId());
    document().setActiveCompositionId(first->id());

    send("/kestrin/composition/set", {OSCArgument(static_cast<std::int32_t>(second->oscId()))});
    ASSERT_TRUE(spinUntil([&] { return document().activeCompositionId() == second->id(); }));

    // An id no composition has leaves the active one in place.
    send("/kestrin/composition/set", {OSCArgument(std::int32_t{999})});
    spinFor(200ms);
    EXPECT_EQ(document().activeCompositionId(), second->id());
}

} // namespace
} // namespace kestrin
