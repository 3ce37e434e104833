#include "models/layout/LayoutTexts.h"
#include "models/layout/widgets/CueTitledPresets.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(LayoutTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_LAYOUT_TEXTS), "layout.json");
}

TEST(LayoutTextsTest, EventKeysWithoutArgumentsHaveTexts) {
    test::expectPlainTexts(
        {
            "EVENT_MESSAGE_COMPOSITION_REASON_DELETED",
            "EVENT_MESSAGE_COMPOSITION_REASON_FILE_NEW",
            "EVENT_MESSAGE_COMPOSITION_REASON_FILE_OPEN",
            "EVENT_MESSAGE_COMPOSITION_REASON_OSC_ACTION",
            "EVENT_MESSAGE_COMPOSITION_REASON_RESOLUTION_CHANGE",
            "EVENT_MESSAGE_COMPOSITION_REASON_USER_SELECTION",
        },
        "layout.json");
}

TEST(LayoutTextsTest, TheSharedCueTitlesAreInTheSharedTable) {
    test::expectPlainTexts({sharedCueTitleKey, sharedQTitleKey}, "layout.json");
}

} // namespace
} // namespace kestrin
