/*
 * Pins the edges of the font numbering: 1 and 6 are fonts, while 0 and 7 give no value instead of
 * a fallback font.
 */
#include "models/layout/composition/WidgetFont.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(WidgetFont, RawValuesOneToSix) {
    EXPECT_EQ(widgetFontFromRawValue(1), WidgetFont::menlo);
    EXPECT_EQ(widgetFontFromRawValue(6), WidgetFont::courierNew);
    EXPECT_EQ(widgetFontFromRawValue(0), std::nullopt);
    EXPECT_EQ(widgetFontFromRawValue(7), std::nullopt);
    EXPECT_STREQ(postScriptNames(WidgetFont::courierNew), "CourierNewPSMT");
}

} // namespace
} // namespace kestrin
