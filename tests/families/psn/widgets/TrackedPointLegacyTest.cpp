// The tracked-point widgets made from an automation-position widget of the
// oldest overlay form: the bound connection picks PosiStageNet or OTP, the
// point settings and units carry over, and a widget without them gets a new
// widget's settings; and the conversion between the two tracked-point kinds.
#include "families/otp/widgets/OTPWidget.h"
#include "families/psn/model/PSNConnection.h"
#include "families/psn/widgets/PSNWidget.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/StaticTextWidget.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace tracked_point_legacy_test {
namespace {

using Units = LegacyAutoPointWidget::PositionUnits;
using Rotation = LegacyAutoPointWidget::RotationUnits;

LegacyWidget legacyPoint(const QUuid& connection) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::autoPoint;
    legacy.id = QUuid::createUuid();
    legacy.name = QStringLiteral("Lead vocal");
    legacy.enabled = true;
    legacy.column = 150;
    legacy.row = 201;
    legacy.connectionId = connection;
    legacy.size = LegacyWidgetSize::small;
    legacy.customStyleComponents = {2, 104, 4, 104, 5};
    LegacyAutoPointWidget point;
    point.address = QStringLiteral("7");
    point.customLabel = QStringLiteral("Vox");
    point.displayUnits = true;
    point.displayComponentLabels = false;
    point.positionUnits = Units::feetInches;
    point.positionFractionDigits = 1;
    point.rotationUnits = Rotation::radians;
    point.rotationFractionDigits = 4;
    legacy.autoPoint = point;
    return legacy;
}

TEST(TrackedPointLegacyWidget, TheBoundConnectionPicksTheKindAndThePointSettingsCarryOver) {
    const auto psn = makePSNConnection();
    const std::vector<std::shared_ptr<Connection>> connections{psn};
    const struct {
        QUuid bound;
        WidgetKind kind;
    } cases[] = {{psn->id(), WidgetKind::psn}, {QUuid::createUuid(), WidgetKind::otp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto legacy = legacyPoint(c.bound);
        const auto made = legacy.makeWidget(ResolutionPreset::hd1080p, connections);
        auto* widget = dynamic_cast<AutoPointTextWidget*>(made.get());
        ASSERT_TRUE(widget) << "carried as an unread widget";
        EXPECT_EQ(widget->kind(), c.kind);
        EXPECT_EQ(widget->id(), legacy.id);
        EXPECT_EQ(widget->common().name(), legacy.name);
        EXPECT_EQ(widget->placement().location(), QPointF(720, 825));
        EXPECT_EQ(widget->placement().size(), QSizeF(480, 240));
        EXPECT_EQ(widget->connection()->connectionId(), c.bound);
        EXPECT_EQ(widget->textFormat()->fontSize().rawValue, points(LegacyWidgetSize::small));
        EXPECT_EQ(widget->alignable()->wrapping(), WidgetWrapping::overflow);
        EXPECT_EQ(widget->customLabel(), QStringLiteral("Vox"));
        const auto& v = widget->values();
        EXPECT_EQ(v.address, QStringLiteral("7"));
        EXPECT_TRUE(v.displayUnits);
        EXPECT_FALSE(v.displayComponentLabels);
        EXPECT_EQ(v.positionUnits, AutoPointPositionUnit::feetInches);
        EXPECT_EQ(v.positionFractionDigits, 1);
        EXPECT_EQ(v.rotationUnits, AutoPointRotationUnit::radians);
        EXPECT_EQ(v.rotationFractionDigits, 4);
        // The old pieces, without the coordinate labels (they are off).
        EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("%02 %04 %05"));
    }
}

TEST(TrackedPointLegacyWidget, UnitsMapAndAMissingRecordGivesNewWidgetSettings) {
    const struct {
        Units position;
        Rotation rotation;
        AutoPointPositionUnit expectedPosition;
        AutoPointRotationUnit expectedRotation;
    } cases[] = {
        {Units::meters, Rotation::degrees, AutoPointPositionUnit::meters, AutoPointRotationUnit::degrees},
        {Units::feet, Rotation::radians, AutoPointPositionUnit::feet, AutoPointRotationUnit::radians},
        {Units::feetInches, Rotation::degrees, AutoPointPositionUnit::feetInches, AutoPointRotationUnit::degrees},
    };
    for (const auto& c : cases) {
        auto legacy = legacyPoint(QUuid::createUuid());
        legacy.autoPoint->positionUnits = c.position;
        legacy.autoPoint->rotationUnits = c.rotation;
        const auto widget = OTPWidget::legacy(legacy, ResolutionPreset::hd720p);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->positionUnits(), c.expectedPosition) << int(c.position);
        EXPECT_EQ(widget->rotationUnits(), c.expectedRotation) << int(c.rotation);
    }

    auto bare = legacyPoint(QUuid::createUuid());
    bare.autoPoint.reset();
    const auto plain = PSNWidget::legacy(bare, ResolutionPreset::hd4k);
    ASSERT_TRUE(plain);
    const auto fresh = PSNWidget::make(true, QPointF(0, 0), QSizeF(10, 10), WidgetAlignment::topLeading, true);
    EXPECT_EQ(plain->values(), fresh->values());
    EXPECT_EQ(plain->customLabel(), QString());
    EXPECT_EQ(plain->id(), bare.id);
    EXPECT_EQ(plain->placement().size(), QSizeF(960, 480));
}

// Converting between the two tracked-point kinds keeps the operator's pieces
// and the point settings; from a kind without them, a new widget's.
TEST(TrackedPointConversion, TheOtherTrackedPointKindKeepsItsPiecesAndPointSettings) {
    auto psn = PSNWidget::make(true, QPointF(5, 6), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    psn->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(*PSNWidget::description().components, {2, 104, 7, 104, 8}));
    psn->setAddress(QStringLiteral("12"));
    psn->setCustomLabel(QStringLiteral("Vox"));
    psn->setDisplayUnits(false);
    psn->setDisplayComponentLabels(false);
    psn->setPositionUnits(AutoPointPositionUnit::feetInches);
    psn->setPositionFractionDigits(1);
    psn->setRotationUnits(AutoPointRotationUnit::radians);
    psn->setRotationFractionDigits(4);
    psn->connection()->setConnectionId(QUuid::createUuid());

    const auto otp = OTPWidget::converting(*psn);
    ASSERT_TRUE(otp);
    EXPECT_EQ(otp->customStyle()->encodeIds(), (std::vector<std::int64_t>{2, 104, 7, 104, 8}));
    EXPECT_EQ(otp->values(), psn->values());
    EXPECT_EQ(otp->customLabel(), QStringLiteral("Vox"));
    EXPECT_EQ(otp->makeFormatterText(), psn->makeFormatterText());
    EXPECT_EQ(otp->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    EXPECT_FALSE(otp->enabled());
    const auto back = PSNWidget::converting(*otp);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), psn->values());
    EXPECT_EQ(back->customStyle()->encodeIds(), psn->customStyle()->encodeIds());

    // A kind without point settings gives this kind's defaults.
    const auto fresh = OTPWidget::make(true, std::nullopt, QSizeF(300, 60), WidgetAlignment::topLeading, true);
    auto text = StaticTextWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const auto fromText = PSNWidget::converting(*text);
    ASSERT_TRUE(fromText);
    EXPECT_EQ(fromText->address(), PSNWidget::defaultAddress());
    EXPECT_EQ(fromText->customLabel(), QString());
    EXPECT_EQ(fromText->customStyle()->encodeIds(), fresh->customStyle()->encodeIds());
}

} // namespace
} // namespace tracked_point_legacy_test
} // namespace kestrin
