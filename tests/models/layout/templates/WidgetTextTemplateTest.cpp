/*
 * Checks how texts with %NN tokens are compiled and filled, and how elapsed seconds become the
 * values put in. A WidgetTextTemplate is compiled from a text and the token numbers one family
 * knows, and fill then asks for a value per number. WidgetHandlerTextFormatter keeps the current
 * text compiled for its family, and ElapsedTemplateFamily supplies time parts, a label and extra
 * values under numbers that differ from family to family.
 */
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/templates/WidgetTextTemplate.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// A family that fills 02 and 07, with 03 a component that has no value now.
QString fillSmall(const QString& text) {
    // 1 and 99 are not in the list, which is why the cases expect %01 and %99 to stay as written.
    const WidgetTextTemplate compiled(text, {2, 3, 7});
    return compiled.fill([](int n) -> std::optional<QString> {
        if (n == 2) return QStringLiteral("V");
        // The value itself holds %02, so a second pass over the result would show up as 50V.
        if (n == 7) return QStringLiteral("50%02");
        return std::nullopt;
    });
}

TEST(WidgetTextTemplate, TokensAreExactlyPercentAndTwoAsciiDigits) {
    // A percent sign without two digits after it is plain text, and scanning goes on at the next
    // character: in %%02 the first sign stays and %02 becomes V. A token takes exactly two digits,
    // so %023 is %02 followed by a plain 3.
    const std::vector<std::pair<QString, QString>> cases{
        {"Elapsed", "Elapsed"},
        {"%", "%"},
        {"%5", "%5"},
        {"x%", "x%"},
        {"%1a", "%1a"},
        {"%a1", "%a1"},
        {"% 1", "% 1"},
        {"%%02", "%V"},
        {"%023", "V3"},
        {"%99", "%99"},   // no component of the family
        {"%01", "%01"},   // a title stays as written
        {"%03", "%03"},   // a component without a value keeps its token
        {"[%03]%02", "[%03]V"},
        {"%03%02%03", "%03V%03"},
        {"%07", "50%02"}, // an inserted value is never scanned again
        {QString::fromUtf8("%\xEF\xBC\x90\xEF\xBC\x92"), QString::fromUtf8("%\xEF\xBC\x90\xEF\xBC\x92")}, // full-width digits
        {QString::fromUtf8("Zeit \xC3\xA4 %02 \xF0\x9F\x8E\xAC"), QString::fromUtf8("Zeit \xC3\xA4 V \xF0\x9F\x8E\xAC")},
        {"%02%02%02", "VVV"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(fillSmall(text), expected) << text.toStdString();
}

TEST(WidgetTextTemplate, ATemplateWithoutTokensIsHandedBackUnchanged) {
    const WidgetTextTemplate compiled(QString::fromUtf8("Elapsed"), {2});
    EXPECT_FALSE(compiled.hasTokens());
    const QString filled = compiled.fill([](int) -> std::optional<QString> { return QStringLiteral("x"); });
    EXPECT_EQ(filled, QStringLiteral("Elapsed"));
    // Equal pointers rely on QString sharing its data between copies; a result rebuilt from pieces
    // would have the same text but fail here.
    EXPECT_EQ(filled.constData(), compiled.text().constData()); // not copied
    EXPECT_EQ(fillTemplate(WidgetTextTemplate("%01 - %02", {1, 2}), {{1, "Show"}}), QStringLiteral("Show - %02")); // 02 is not in the table
}

TEST(WidgetHandlerTextFormatter, ANewTextIsCompiledAgainAndAnEmptyFillShowsASpace) {
    const auto& family = ElapsedTemplateFamily::plain();
    WidgetHandlerTextFormatter formatter(family.tokens());
    formatter.setFormatterCustomLabel("Act");
    formatter.setFormatterText("%07 %03");
    // The label is handed over at fill time and is not part of the compiled text, so it can change
    // without compiling again. 65 seconds give 01:05 for %03.
    EXPECT_EQ(family.fill(formatter.compiled(), 65, formatter.formatterCustomLabel()), QStringLiteral("Act 01:05"));
    formatter.setFormatterText("%02");
    // A compiled form kept from the first text would still give Act 01:05 here.
    EXPECT_EQ(family.fill(formatter.compiled(), 65, formatter.formatterCustomLabel()), QStringLiteral("65.00"));
    EXPECT_EQ(formatter.formatterText(), QStringLiteral("%02"));
    formatter.setFormatterText("%07");
    formatter.setFormatterCustomLabel("");
    // %07 is the label, which is empty now, so the whole fill is empty and shown turns it into one
    // space.
    EXPECT_EQ(WidgetHandlerTextFormatter::shown(family.fill(formatter.compiled(), 1, formatter.formatterCustomLabel())),
              QStringLiteral(" "));
    EXPECT_EQ(WidgetHandlerTextFormatter::shown(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(ElapsedText, PartsAreCutTowardsZero) {
    struct Case {
        double seconds;
        ElapsedFormat format;
        const char* expected;
    };
    using F = ElapsedFormat;
    // 3725.5 s is 1 h 2 min 5.5 s. A format without hours counts all minutes, hence 62:05, and one
    // without minutes counts all seconds. For negative input each part keeps its own sign, so -65
    // is -1 and -5, and NaN or infinity reads as zero.
    const std::vector<Case> cases{
        {3725.5, F::ssff, "3725.50"},   {3725.5, F::mmss, "62:05"},       {3725.5, F::mmssff, "62:05.50"},
        {3725.5, F::hhmmss, "01:02:05"}, {3725.5, F::hhmmssff, "01:02:05.50"},
        // Hundredths are cut from the double seconds x 100: 0.29 x 100 and
        // 2.3 x 100 lie just below 29 and 230.
        {0.29, F::ssff, "00.28"},       {0.289, F::ssff, "00.28"},        {2.3, F::ssff, "02.29"},
        {2.3, F::hhmmssff, "00:00:02.29"}, {0.5, F::mmssff, "00:00.50"},  {75.4, F::ssff, "75.40"},
        {75.4, F::mmss, "01:15"},       {75.4, F::mmssff, "01:15.40"},    {75.4, F::hhmmss, "00:01:15"},
        {75.4, F::hhmmssff, "00:01:15.40"}, {75.5, F::ssff, "75.50"},
        {59.99, F::mmss, "00:59"},      {60.0, F::mmss, "01:00"},         {3599.5, F::hhmmss, "00:59:59"},
        {59.999, F::ssff, "59.99"},     {59.999, F::mmssff, "00:59.99"},  {3600, F::mmss, "60:00"},
        {0, F::hhmmssff, "00:00:00.00"}, {0, F::ssff, "00.00"},           {-5.5, F::ssff, "-5.-50"},
        {-65, F::mmss, "-1:-5"},        {NAN, F::ssff, "00.00"},          {INFINITY, F::mmss, "00:00"},
        {360000, F::hhmmss, "100:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(elapsedText(c.seconds, c.format), QString(c.expected)) << c.seconds;
}

TEST(ElapsedTemplateFamily, EachFamilyFillsItsOwnNumbers) {
    struct Case {
        const char* family;
        const ElapsedTemplateFamily& tokens;
        QString text;
        // Values for the tokens beyond time and label, taken in the family's own order and not by
        // token number: ma2 puts the first in %04 and the second in %05, but ma3 puts the first in
        // %11 and the second in %03. Where the list is too short, the token stays in the text.
        std::vector<QString> extras;
        QString expected;
    };
    const double elapsed = 3725.5;
    // The same part has different numbers: seconds with hundredths are %02 in plain but %04 in
    // eos, and the label moves from %07 to %09.
    const std::vector<Case> cases{
        {"plain", ElapsedTemplateFamily::plain(), "%01 %02|%03|%04|%05|%06|%07", {}, "%01 3725.50|62:05|62:05.50|01:02:05|01:02:05.50|L"},
        {"eos", ElapsedTemplateFamily::eos(), "List 7 %04 %09 %03", {}, "List 7 3725.50 L %03"},
        {"leading text, a player", ElapsedTemplateFamily::leadingText(), "P%03 %08", {"2"}, "P2 01:02:05.50"},
        {"leading text", ElapsedTemplateFamily::leadingText(), "%03: %05", {"Main"}, "Main: 62:05"},
        {"sts", ElapsedTemplateFamily::sts(), "%09 %02 %08", {"4"}, "4 3725.50 %08"},
        {"ma2", ElapsedTemplateFamily::ma2(), "%05.%04 %10 %11", {"12", "3"}, "3.12 01:02:05.50 L"},
        {"ma3", ElapsedTemplateFamily::ma3(), "%11/%03 %07", {"2", "101"}, "2/101 01:02:05"},
        {"missing extra", ElapsedTemplateFamily::ma2(), "[%04]", {}, "[%04]"},
    };
    for (const auto& c : cases) {
        const WidgetTextTemplate compiled(c.text, c.tokens.tokens());
        EXPECT_EQ(c.tokens.fill(compiled, elapsed, QStringLiteral("L"), c.extras), c.expected) << c.family;
    }
}

} // namespace
} // namespace kestrin
