/*
 * Runs the rows of the LTC text table through the shared accessor check against ltc.json.
 */
#include "families/ltc/model/LTCTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(LTCTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_LTC_TEXTS), "ltc.json");
}

} // namespace
} // namespace kestrin
