// The ids the MIDI outputs are known by: what a show stores to find its
// output again, so they must be distinct within one list and stay the same
// for the same list.
#include "platform/RtMidiBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using Names = std::vector<std::string>;

TEST(RtMidiBackendIds, OutputsOfOneNameGetIdsOfTheirOwnAndTheFirstKeepsTheNamesId) {
    const auto id = RtMidiBackend::uniqueIdFor;
    const Names cases[] = {
        {},
        {"Desk"},
        {"Desk", "Rig"},
        {"USB MIDI", "USB MIDI"},
        {"USB MIDI", "Rig", "USB MIDI", "USB MIDI"},
        // An output named as a later one of another name would be derived.
        {"USB MIDI", "USB MIDI#2", "USB MIDI"},
        {"USB MIDI#2", "USB MIDI", "USB MIDI"},
    };
    for (const auto& names : cases) {
        SCOPED_TRACE(::testing::PrintToString(names));
        const auto ids = RtMidiBackend::uniqueIdsFor(names);
        ASSERT_EQ(ids.size(), names.size());
        EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "two outputs, one id";
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0) << "0 means no output";
        // The first output of each name has the id the name alone gives, so
        // an output alone with its name is found by the id a show holds.
        std::set<std::string> seen;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (seen.insert(names[i]).second && names[i].find('#') == std::string::npos) {
                EXPECT_EQ(ids[i], id(names[i])) << names[i];
            }
        }
        EXPECT_EQ(RtMidiBackend::uniqueIdsFor(names), ids) << "the same list gives the same ids";
    }
    // A second output of a name does not take the first one's id.
    EXPECT_NE(RtMidiBackend::uniqueIdsFor({"USB MIDI", "USB MIDI"})[1], id("USB MIDI"));
}

// JACK clients find their server by this name: one that no server runs under.
class RtMidiBackendWithoutServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* name = std::getenv("JACK_DEFAULT_SERVER")) previous_ = name;
        ::setenv("JACK_DEFAULT_SERVER", "kestrin-no-server-here", 1);
    }
    void TearDown() override {
        if (previous_) ::setenv("JACK_DEFAULT_SERVER", previous_->c_str(), 1);
        else ::unsetenv("JACK_DEFAULT_SERVER");
    }

private:
    std::optional<std::string> previous_;
};

TEST_F(RtMidiBackendWithoutServer, AJackBackendReportsTheMissingServerWhereverItIsAskedToOpen) {
    RtMidiBackend backend(RtMidiBackend::Api::jack, "kestrin-test");
    const auto startError = backend.start();
    EXPECT_TRUE(startError.has_value()) << "started with no server";
    EXPECT_FALSE(backend.isStarted());
    EXPECT_TRUE(backend.outputEndpoints().empty());

    int delivered = 0;
    const auto receiver = [&](std::span<const std::uint8_t>) { ++delivered; };
    std::string error;
    EXPECT_EQ(backend.openVirtualInput("Kestrin Test", receiver, error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(backend.connectInput(RtMidiBackend::uniqueIdFor("Desk"), receiver, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace kestrin
