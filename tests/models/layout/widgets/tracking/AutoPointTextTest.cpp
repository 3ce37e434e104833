// The tracked-point texts: positions in each unit with and without marks,
// feet and inches rounded before they are split, rotations, the template's
// component labels, and the stored settings' refusals.
#include "models/layout/widgets/tracking/AutoPointWidgets.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace auto_point_text_test {
namespace {

using P = AutoPointPositionUnit;
using R = AutoPointRotationUnit;

TEST(AutoPointText, PositionsAndRotationsTable) {
    const QString inch = QStringLiteral("\"");
    const struct {
        double mm;
        P unit;
        bool marks;
        int digits;
        QString expected;
    } positions[] = {
        {1500, P::meters, true, 2, "1.50m"},
        {1500, P::meters, false, 2, "1.50"},
        {1600, P::feetInches, true, 2, "5' 2.99" + inch},
        {1600, P::feetInches, false, 2, "5 2.99"},
        {304.8, P::feetInches, true, 0, "1' 0" + inch},
        {-304.8, P::feetInches, true, 0, "-1' 0" + inch},
        {-10, P::feetInches, true, 0, "0' 0" + inch},
        {-20, P::feetInches, true, 0, "-0' 1" + inch},
        {25.4, P::feetInches, true, 1, "0' 1.0" + inch},
        {1000, P::feet, true, 3, "3.281ft"},
        {1000, P::inches, true, 0, "39" + inch},
        // Ties go to the even neighbour.
        {125, P::meters, true, 2, "0.12m"},
        {375, P::meters, true, 2, "0.38m"},
    };
    for (const auto& c : positions)
        EXPECT_EQ(formatAutoPointPosition(c.mm, c.unit, c.marks, c.digits), c.expected) << c.mm << " " << int(c.unit);
    EXPECT_EQ(formatAutoPointRotation(180, R::degrees, true, 0), QStringLiteral("180\u00B0"));
    EXPECT_EQ(formatAutoPointRotation(180, R::radians, true, 4), "3.1416rad");
    EXPECT_EQ(formatAutoPointRotation(90, R::radians, true, 1), "1.6rad");
    EXPECT_EQ(formatAutoPointRotation(22.5, R::degrees, true, 0), QStringLiteral("22\u00B0"));
    EXPECT_EQ(formatAutoPointRotation(23.5, R::degrees, false, 0), QStringLiteral("24"));
    // Not finite: some text, and the handler goes on.
    EXPECT_FALSE(formatAutoPointPosition(std::numeric_limits<double>::infinity(), P::feetInches, true, 2).isNull());
}

TEST(AutoPointText, TemplateLabelsAndStoredSettings) {
    EXPECT_EQ(autoPointTemplate("%01 %04 %05 %06", true), "%01 x: %04 y: %05 z: %06");
    EXPECT_EQ(autoPointTemplate("%07%08%09", true), "x': %07y': %08z': %09");
    EXPECT_EQ(autoPointTemplate("%01 %04", false), "%01 %04");

    WidgetAutoPointValues values;
    values.address = "1/2/3";
    values.positionUnits = P::inches;
    nlohmann::ordered_json object;
    values.encode(object, "Lead");
    EXPECT_EQ(object["positionUnits"], 4);
    EXPECT_EQ(object["customLabel"], "Lead");
    EXPECT_EQ(WidgetAutoPointValues::decode(object), values);
    auto absent = object;
    absent.erase("displayComponentLabels");
    EXPECT_TRUE(WidgetAutoPointValues::decode(absent).displayComponentLabels);
    auto unknownUnit = object;
    unknownUnit["positionUnits"] = 5;
    EXPECT_EQ(WidgetAutoPointValues::decode(unknownUnit).positionUnits, P::meters);
    auto badRotation = object;
    badRotation["rotationUnits"] = 3;
    EXPECT_THROW(WidgetAutoPointValues::decode(badRotation), StoredValueError);
}

} // namespace
} // namespace auto_point_text_test
} // namespace kestrin
