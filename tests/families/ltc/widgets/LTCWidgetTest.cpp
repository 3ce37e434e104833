// The LTC widget: its freewheel mark in every preset, its stored pieces, its
// own table for the oldest overlay form, and the texts its handler draws.
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/ltc/widgets/LTCWidget.h"

#include <gtest/gtest.h>

namespace kestrin::ltc_widget_test {
using namespace test;

namespace {

using Style = TimecodeWidgetStyle;
using C = TimecodeCustomComponent;

// Expected texts are looked up by key, so most checks follow the string table; only where a test
// writes out a literal does it pin the wording too.
QString L(const char* key) { return localized(key); }
QString tcTitle() { return L("COMMON_TIMECODE_COMPONENT_FULL_TIMECODE_TITLE"); }

// The time is fixed at 01:02:03 and only the frame part varies. The fractions are passed in, not
// worked out from f and rate, so a caller has to keep them in step: 4 frames at 25 per second give
// 0.16.
LinearTimecodeMessage frame(std::uint8_t f, double fractions, bool errorCorrected,
                            TimecodeFrameRate rate = TimecodeFrameRate::fps25) {
    LinearTimecodeMessage m;
    m.h = 1;
    m.m = 2;
    m.s = 3;
    m.f = f;
    m.fractions = fractions;
    m.errorCorrected = errorCorrected;
    m.frameRate = rate;
    return m;
}

// In the formatter text %01 to %04 stand for hours, minutes, seconds and frames, %05 for the
// fractions and %06 for the freewheel mark, so %06 directly before %01 is what puts the mark in
// front of the hours.
TEST(LTCWidget, EveryPresetCarriesTheFreewheelMarkBeforeTheHours) {
    auto widget = LTCWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->common().name(), L("WIDGET_LTC_TITLE"));
    EXPECT_EQ(widget->makeFormatterText(), tcTitle() + ": %06%01:%02:%03.%04");
    widget->setStyle(Style::ltc_hhmmssFFfr);
    EXPECT_EQ(widget->makeFormatterText(), L("COMMON_TIMECODE_COMPONENT_FULL_LTC_TITLE") + ": %06%01:%02:%03.%04 %05");
    // The style's name is its pieces' brief labels, each separator by its own.
    EXPECT_EQ(LTCWidget::subtitle(Style::tc_hhmmssFF),
              L("COMMON_TIMECODE_COMPONENT_BRIEF_TIMECODE_TITLE") + L("COMMON_COMPONENT_BRIEF_COLON") +
                  L("COMMON_COMPONENT_BRIEF_SPACE") + L("COMMON_TIMECODE_COMPONENT_BRIEF_FREEWHEEL") +
                  L("COMMON_TIMECODE_COMPONENT_BRIEF_HH") + ":" + L("COMMON_TIMECODE_COMPONENT_BRIEF_MM") + ":" +
                  L("COMMON_TIMECODE_COMPONENT_BRIEF_SS") + "." + L("COMMON_TIMECODE_COMPONENT_BRIEF_FF"));
    // The same subtitle written out, which pins the table's brief labels themselves: a visible
    // blank (U+2423) for the space and an asterisk for the mark.
    EXPECT_EQ(LTCWidget::subtitle(Style::tc_hhmmssFF), QString::fromUtf8("Timecode:\u2423*HH:MM:SS.FF"));

    // 6 is a piece of this kind, so a stored 6 reads back.
    auto json = widget->encode();
    // The pieces are read in stored order: 1, 6 and 2 become the placeholders %01, %06 and %02,
    // and 103 becomes the plain colon between them.
    json["styleCustomStyleComponents"] = nlohmann::ordered_json::array({1, 6, 103, 2});
    json["style"] = 9999;
    EXPECT_EQ(LTCWidget::decode(json, {}, std::nullopt)->makeFormatterText(), QStringLiteral("%01%06:%02"));
    // The style stays 9999, so it is the missing array alone that brings back the default pieces
    // instead of an empty text.
    json.erase("styleCustomStyleComponents");
    EXPECT_EQ(LTCWidget::decode(json, {}, std::nullopt)->makeFormatterText(), tcTitle() + ": %06%01:%02:%03.%04");
}

// Styles A, D and M all end in the plain timecode style, while F and H keep their own titles,
// smpte and ltc; no row of the table gives a style ending in fr.
TEST(LTCWidget, TheOldestFormNeverGivesAFractionsStyle) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::timecode;
    legacy.id = QUuid::createUuid();
    const std::pair<LegacyWidgetStyle, Style> cases[] = {
        {LegacyWidgetStyle::styleA, Style::tc_hhmmssFF}, {LegacyWidgetStyle::styleD, Style::tc_hhmmssFF},
        {LegacyWidgetStyle::styleF, Style::smpte_hhmmssFF}, {LegacyWidgetStyle::styleH, Style::ltc_hhmmssFF},
        {LegacyWidgetStyle::styleM, Style::tc_hhmmssFF}};
    for (const auto& [legacyStyle, style] : cases) {
        legacy.style = legacyStyle;
        const auto widget = LTCWidget::legacy(legacy, ResolutionPreset::hd720p);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->style(), style) << int(legacyStyle);
        // The custom pieces don't follow the style just mapped: for styleF the style is
        // smpte_hhmmssFF, yet the custom text still has the timecode title.
        EXPECT_EQ(widget->customStyle()->formatterText(), tcTitle() + ": %06%01:%02:%03.%04");
    }
}

using Fixture = TextHandlerFixture<LTCWidget, LTCWidgetHandler>;

TEST(LTCWidgetHandler, TheMarkFollowsEachFramesFlag) {
    Fixture f;
    f.widget->setStyle(Style::tc_hhmmssFFfr);
    f.make();
    struct Case {
        std::optional<LinearTimecodeMessage> timecode;
        QString shown;
    };
    const Case cases[] = {
        {frame(4, 0.16, false), tcTitle() + ": 01:02:03.04 (.16s)"},
        {frame(4, 0.16, true), tcTitle() + ": *01:02:03.04 (.16s)"},
        {frame(0, 0.0, false), tcTitle() + ": 01:02:03.00 (.00s)"},
        // An unknown rate divides by one: the frame number itself.
        {frame(12, 12.0, false, TimecodeFrameRate::invalid), tcTitle() + ": 01:02:03.12 (12.00s)"},
        {std::nullopt, tcTitle() + ": --:--:--.-- (.--s)"},
    };
    // One handler shows the cases in turn, so the mark drawn for the second frame has to disappear
    // again for the third, and the last case has to replace every digit with dashes and show no
    // mark.
    for (const auto& c : cases) EXPECT_EQ(f.shown(c.timecode), c.shown);

    Fixture custom;
    custom.widget->setStyle(Style::custom);
    // The mark goes wherever its piece stands: listed after the frames it gives 04*, not *04.
    setCustomPiecesOf(*custom.widget, {std::int64_t(C::frames), std::int64_t(C::freewheel)});
    custom.make();
    EXPECT_EQ(custom.shown(std::optional(frame(4, 0.16, true))), QStringLiteral("04*"));
    setCustomPiecesOf(*custom.widget, {std::int64_t(C::freewheel)});
    // The handler already exists, so the new pieces are taken up by reconfiguring it rather than
    // making another.
    custom.reconfigure();
    // An unset mark adds nothing inside a longer text, as the first case above shows, but when it
    // is the only piece the result is a single space and not an empty string.
    EXPECT_EQ(custom.shown(std::optional(frame(4, 0.16, false))), QStringLiteral(" "));
}

} // namespace

} // namespace kestrin::ltc_widget_test
