/*
 * Checks the device text table row by row against the catalogue device.json through a shared
 * helper.
 */
#include "models/device/DeviceTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DeviceTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_DEVICE_TEXTS), "device.json");
}

} // namespace
} // namespace kestrin
