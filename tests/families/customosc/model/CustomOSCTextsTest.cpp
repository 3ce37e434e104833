/*
 * Expands the custom OSC text rows through a shared helper and checks them against the named JSON
 * text table.
 */
#include "families/customosc/model/CustomOSCTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(CustomOSCTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_CUSTOM_OSC_TEXTS), "customosc.json");
}

} // namespace
} // namespace kestrin
