/*
 * Hands the rows of the grandMA3 text table and a catalogue's file name to a shared check.
 */
#include "families/ma3/model/MA3Texts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(MA3TextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_MA3_TEXTS), "ma3connectioneditor.json");
}

} // namespace
} // namespace kestrin
