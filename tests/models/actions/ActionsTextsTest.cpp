#include "models/actions/ActionsTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(ActionsTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_ACTIONS_TEXTS), "actions.json");
}

} // namespace
} // namespace kestrin
