#include "families/eos/model/EosTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(EosTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_EOS_TEXTS), "eos.json");
}

TEST(EosTextsTest, TheFoundConsolesPlainTextsAreInTheFamilysTable) {
    test::expectPlainTexts({"CONNECTION_EOS_DISCOVERED_NONE", "CONNECTION_EOS_DISCOVERED_SECTION_TITLE",
                            "CONNECTION_EOS_DISCOVERED_USE_BUTTON_TITLE"},
                           "eos.json");
}

} // namespace
} // namespace kestrin
