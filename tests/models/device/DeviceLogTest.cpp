/*
 * Calls two functions of the log and compares severity and whole text, so a changed word, category
 * or placement of the argument fails the test.
 */
#include "models/device/DeviceLog.h"

#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DeviceLogTest, WritesTheFixedTexts) {
    test::expectLoggedMessages({
        {"device settings created", [] { Log::deviceSettingsCreated("the file is missing"); }, "Info",
         "[File] Created new persistent device settings because the file is missing"},
        {"update choice", [] { Log::updateSkipped("2.2.0"); }, "Info",
         "[Updater] User opted to skip an update to 2.2.0"},
    });
}

} // namespace
} // namespace kestrin
