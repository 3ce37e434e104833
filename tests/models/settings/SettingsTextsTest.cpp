/*
 * Runs the shared accessor check over the rows expanded from KESTRIN_SETTINGS_TEXTS, with
 * settings.json as the text table.
 */
#include "models/settings/SettingsTexts.h"

#include "support/TextTables.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(SettingsTextsTest, EveryAccessorKeyHasATextUsingAllItsArguments) {
    test::expectAccessorTexts(KESTRIN_TEST_TEXT_ROWS(KESTRIN_SETTINGS_TEXTS), "settings.json");
}

} // namespace
} // namespace kestrin
