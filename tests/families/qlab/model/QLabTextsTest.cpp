#include "families/qlab/model/QLabTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(QLabTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_QLAB_TEXTS), "qlabconnectioneditor.json");
}

} // namespace
} // namespace kestrin
