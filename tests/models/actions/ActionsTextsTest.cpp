#include "models/actions/ActionsTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace actions_texts_test {
namespace {

TEST(ActionsTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_ACTIONS_TEXTS), "actions.json");
}

} // namespace
} // namespace actions_texts_test
} // namespace kestrin
