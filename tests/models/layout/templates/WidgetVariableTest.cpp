/*
 * Checks the split of a variable pattern into plain text and references such as %1:2 or %2@1.
 * parsePattern reads a whole pattern and gives zero-based indexes, while parseReference reads a
 * single reference and gives the numbers as written, so results of the two must not be mixed.
 */
#include "models/layout/templates/WidgetVariable.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Part = WidgetVariablePart;
Part lit(const char* text) { return Part(QString(text)); }
Part ref(bool isArgument, int variable, int argument) { return Part(WidgetVariableReference{isArgument, variable, argument}); }

TEST(VariablePattern, ReferencesAndTheTextAroundThem) {
    // Text and references alternate, and the list starts and ends with text even if that is empty,
    // so one reference makes three parts. %123 is number 12 and a plain 3. A written 0 becomes
    // index -1.
    const std::vector<std::pair<QString, std::vector<Part>>> cases{
        {"%1:1", {lit(""), ref(true, 0, 0), lit("")}},
        {"Cue %2:3 of %2@1", {lit("Cue "), ref(true, 1, 2), lit(" of "), ref(false, 1, 0), lit("")}},
        {"%5", {lit(""), ref(true, 4, 0), lit("")}},
        {"%123", {lit(""), ref(true, 11, 0), lit("3")}},
        {"%1:", {lit(""), ref(true, 0, 0), lit(":")}},
        {"%1:2:3", {lit(""), ref(true, 0, 1), lit("")}},
        {"%1:2@3", {lit(""), ref(false, 0, 1), lit("")}}, // any "@" makes it a list reference
        {"%0:0", {lit(""), ref(true, -1, -1), lit("")}},
        {"100%", {lit("100%")}},
        {"% 1", {lit("% 1")}},
        {"", {lit("")}},
        {"%1%2", {lit(""), ref(true, 0, 0), lit(""), ref(true, 1, 0), lit("")}},
        {QString::fromUtf8("\xF0\x9F\x8E\xAC%3@4"), {Part(QString::fromUtf8("\xF0\x9F\x8E\xAC")), ref(false, 2, 3), lit("")}},
        {QString::fromUtf8("%\xD9\xA1"), {Part(QString::fromUtf8("%\xD9\xA1"))}}, // Arabic-Indic digit
    };
    for (const auto& [pattern, expected] : cases) EXPECT_EQ(parsePattern(pattern), expected) << pattern.toStdString();
}

TEST(VariablePattern, ReadingOneReferenceIsOneBased) {
    EXPECT_EQ(parseReference("%7"), (WidgetVariableReference{true, 7, 1}));
    EXPECT_EQ(parseReference("%7@2"), (WidgetVariableReference{false, 7, 2}));
    // With no argument written, the argument counts as 1 too.
    EXPECT_EQ(parseReference("%"), (WidgetVariableReference{true, 1, 1})); // unreadable counts as 1
}

TEST(VariablePattern, LongInputIsCutIntoBoundedReferences) {
    const QString digits(5000, u'9');
    const auto parts = parsePattern(QStringLiteral("%") + digits);
    ASSERT_EQ(parts.size(), 3u);
    // Two digits are taken, 99 giving index 98, and the other 4998 stay text.
    EXPECT_EQ(parts[1], ref(true, 98, 0));
    EXPECT_EQ(std::get<QString>(parts[2]).size(), 4998);
    QString many;
    for (int i = 0; i < 2000; ++i) many += QStringLiteral("%1:1");
    // 2000 references with a text piece around each: 2000 + 2001.
    EXPECT_EQ(parsePattern(many).size(), 4001u);
}

} // namespace
} // namespace kestrin
