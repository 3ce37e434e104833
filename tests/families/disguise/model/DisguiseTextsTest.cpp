#include "families/disguise/model/DisguiseTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(DisguiseTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_DISGUISE_TEXTS), "disguise.json");
}

} // namespace
} // namespace kestrin
