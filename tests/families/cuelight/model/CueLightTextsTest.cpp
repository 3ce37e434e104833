/*
 * Runs the shared text check over the cue-light accessor rows and the texts in cuelight.json.
 */
#include "families/cuelight/model/CueLightTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(CueLightTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_CUELIGHT_TEXTS), "cuelight.json");
}

} // namespace
} // namespace kestrin
