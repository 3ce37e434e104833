/*
 * Checks what one refresh of the device list decides, given the selection, the device held and the
 * devices found. A table of named cases covers single refreshes, and a second test follows one
 * device through loss and return. The inputs are plain values built here, so no capture session
 * takes part and no state passes between cases.
 */
#include "models/capture/AVFReselection.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Action = ReselectionDecision::Action;

// Makes a new object on each call, so two calls with the same id give equal ids at different
// addresses, which the `made anew` case needs. The name reads `d->uniqueID` because `id` has
// already been moved from.
std::shared_ptr<const CaptureDevice> device(QString id) {
    auto d = std::make_shared<CaptureDevice>();
    d->uniqueID = std::move(id);
    d->localizedName = "Device " + d->uniqueID;
    return d;
}

TEST(AVFReselectionTest, OneRefreshDecidesByTheSelectionAndWhatWasFound) {
    const auto cam = device("cam");
    const auto other = device("other");
    const auto cam2 = device("cam"); // the platform made the same device anew
    struct Case {
        const char* what;
        ReselectionInput input;
        ReselectionDecision expected;
    };
    // The closing flag of a removal is true only where the id is still among the usable devices.
    // In the filtered case `cam` stands in the second list but not the first, and the flag is
    // false.
    const Case cases[] = {
        {"another framework's selection", {false, "ndi-1", nullptr, {cam}, {cam}, {}}, {}},
        {"nothing chosen: the first device, unforced", {true, "", cam, {other, cam}, {other, cam}, {}},
         {Action::applyFirstDevice, "other", false}},
        {"nothing chosen and nothing found", {true, "", nullptr, {}, {}, {}}, {}},
        {"still there", {true, "cam", cam, {cam}, {cam}, {}}, {Action::keepCurrent, "cam", false}},
        {"no input yet, device present", {true, "cam", nullptr, {cam}, {cam}, {}},
         {Action::applySelection, "cam", true}},
        {"no input yet, device missing: applied all the same", {true, "cam", nullptr, {other}, {other}, {}},
         {Action::applySelection, "cam", true}},
        {"unplugged", {true, "cam", cam, {other}, {other}, {}}, {Action::reportRemoved, "cam", false}},
        {"unplugged and back within one interval", {true, "cam", cam, {cam}, {cam}, {"cam"}},
         {Action::reportRemoved, "cam", true}},
        {"made anew", {true, "cam", cam, {cam2}, {cam2}, {}}, {Action::reportRemoved, "cam", true}},
        {"filtered out (in use elsewhere)", {true, "cam", cam, {}, {cam}, {}}, {Action::reportRemoved, "cam", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decideReselection(c.input), c.expected);
    }
}

TEST(AVFReselectionTest, AVanishedDeviceIsReportedOnceAndAppliedAgainUntilItReturns) {
    const auto cam = device("cam");
    const auto other = device("other");
    // Lost while in use: reported and deselected.
    EXPECT_EQ(decideReselection({true, "cam", cam, {other}, {other}, {}}).action, Action::reportRemoved);
    // Later refreshes, with nothing held, apply the selection, which finds
    // nothing to take and reports nothing; once it is back it is taken.
    EXPECT_EQ(decideReselection({true, "cam", nullptr, {other}, {other}, {}}).action, Action::applySelection);
    // Same decision as for the absent device, so the retry does not depend on what was found.
    EXPECT_EQ(decideReselection({true, "cam", nullptr, {other, cam}, {other, cam}, {}}),
              (ReselectionDecision{Action::applySelection, "cam", true}));
}

} // namespace
} // namespace kestrin
