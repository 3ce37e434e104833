#include "models/capture/AVFReselection.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Action = ReselectionDecision::Action;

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
    const Case cases[] = {
        {"another framework's selection", {false, "ndi-1", nullptr, {cam}, {cam}, {}}, {}},
        {"nothing chosen: the first device, unforced", {true, "", cam, {other, cam}, {other, cam}, {}},
         {Action::applyFirstDevice, "other", false}},
        {"nothing chosen and nothing found", {true, "", nullptr, {}, {}, {}}, {}},
        {"still there", {true, "cam", cam, {cam}, {cam}, {}}, {Action::keepCurrent, "cam", false}},
        {"no input yet, device present", {true, "cam", nullptr, {cam}, {cam}, {}},
         {Action::applySelection, "cam", true}},
        {"unplugged", {true, "cam", cam, {other}, {other}, {}}, {Action::reportRemoved, "cam", false}},
        {"unplugged and back within one interval", {true, "cam", cam, {cam}, {cam}, {"cam"}},
         {Action::reportRemoved, "cam", true}},
        {"made anew", {true, "cam", cam, {cam2}, {cam2}, {}}, {Action::reportRemoved, "cam", true}},
        {"filtered out (in use elsewhere)", {true, "cam", cam, {}, {cam}, {}}, {Action::reportRemoved, "cam", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<QString> reported;
        EXPECT_EQ(decideReselection(c.input, reported), c.expected);
    }
}

TEST(AVFReselectionTest, AVanishedDeviceIsReportedOnceAndAppliedAgainWhenItReturns) {
    const auto cam = device("cam");
    const auto other = device("other");
    std::set<QString> reported;
    // Lost while in use: reported and deselected.
    EXPECT_EQ(decideReselection({true, "cam", cam, {other}, {other}, {}}, reported).action, Action::reportRemoved);
    // Later refreshes (other devices coming and going) stay quiet.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(decideReselection({true, "cam", nullptr, {other}, {other}, {}}, reported).action, Action::nothing);
    // Back: applied again, forced.
    EXPECT_EQ(decideReselection({true, "cam", nullptr, {other, cam}, {other, cam}, {}}, reported),
              (ReselectionDecision{Action::applySelection, "cam", true}));
    // Lost again: reported again.
    EXPECT_EQ(decideReselection({true, "cam", nullptr, {other}, {other}, {}}, reported).action,
              Action::reportRemoved);
}

TEST(AVFReselectionTest, ASelectionMissingAtTheFirstRefreshIsReportedOnce) {
    std::set<QString> reported;
    EXPECT_EQ(decideReselection({true, "gone", nullptr, {}, {}, {}}, reported).action, Action::reportRemoved);
    EXPECT_EQ(decideReselection({true, "gone", nullptr, {}, {}, {}}, reported).action, Action::nothing);
}

} // namespace
} // namespace kestrin
