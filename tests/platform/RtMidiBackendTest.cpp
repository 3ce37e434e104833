// The ids the MIDI outputs are known by: what a show stores to find its
// output again, so they must be distinct within one list and stay the same
// for the same list.
#include "platform/RtMidiBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
} // namespace kestrin
