#include "../LayoutTestSupport.h"

#include "models/layout/LayoutLog.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionScaleDirection.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace kestrin::test;

struct Held {
    CountingWidgetDocument document;
    std::shared_ptr<TestTextWidget> a = TestTextWidget::make(true);
    std::shared_ptr<TestTextWidget> b = TestTextWidget::make(true);
    Composition composition{&document, QSizeF(1280, 720), {a, b}, {}, {}};
};

TEST(CompositionChange, EachSetterNotifiesOnlyRealChangesAndSavesByItsRule) {
    struct Case {
        const char* name;
        std::function<void(Composition&, Held&)> assign;
        int notified; // of the property's own signal
        int saves;
        void (Composition::*signal)();
    };
    const std::vector<Case> cases{
        {"same name", [](Composition& c, Held&) { c.setName(c.name()); }, 0, 0, &Composition::nameChanged},
        {"new name", [](Composition& c, Held&) { c.setName("Act 2"); }, 1, 1, &Composition::nameChanged},
        {"same number", [](Composition& c, Held&) { c.setOscId(c.oscId()); }, 0, 0, &Composition::oscIdChanged},
        {"new number", [](Composition& c, Held&) { c.setOscId(7); }, 1, 1, &Composition::oscIdChanged},
        {"same preset", [](Composition& c, Held&) { c.setResolutionPreset(ResolutionPreset::hd720p); }, 0, 0,
         &Composition::resolutionPresetChanged},
        {"custom preset", [](Composition& c, Held&) { c.setResolutionPreset(ResolutionPreset::custom); }, 1, 1,
         &Composition::resolutionPresetChanged},
        {"default flag", [](Composition& c, Held&) { c.setDefaultForResolution(!c.defaultForResolution()); }, 1, 0,
         &Composition::defaultForResolutionChanged},
        // The list written back unchanged still counts as an edit to save.
        {"same widgets", [](Composition& c, Held&) { c.setWidgets(c.widgets()); }, 0, 1, &Composition::widgetsChanged},
        {"reordered widgets",
         [](Composition& c, Held& h) { c.setWidgets({h.b, h.a}); }, 1, 1, &Composition::widgetsChanged},
        {"same drawing order", [](Composition& c, Held&) { c.setWidgetsZOrder(c.widgetsZOrder()); }, 0, 0,
         &Composition::widgetsZOrderChanged},
        {"reordered drawing order",
         [](Composition& c, Held& h) { c.setWidgetsZOrder({h.b->id(), h.a->id()}); }, 1, 1,
         &Composition::widgetsZOrderChanged},
    };
    for (const auto& c : cases) {
        Held held;
        SignalCount count(&held.composition, c.signal);
        c.assign(held.composition, held);
        EXPECT_EQ(count.count(), c.notified) << c.name;
        EXPECT_EQ(held.document.saves, c.saves) << c.name;
    }
}

TEST(CompositionChange, APresetChangeMovesTheSizeButNotTheResolution) {
    Held held;
    SignalCount width(&held.composition, &Composition::widthChanged);
    held.composition.setResolutionPreset(ResolutionPreset::hd4k);
    EXPECT_EQ(held.composition.width(), 3840);
    EXPECT_EQ(held.composition.height(), 2160);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(held.composition.resolution(), Resolution(1280, 720));
    EXPECT_EQ(held.composition.gridSize(), QSizeF(1280, 720));
    EXPECT_EQ(held.document.saves, 1);
    // Custom keeps the size.
    held.composition.setResolutionPreset(ResolutionPreset::custom);
    EXPECT_EQ(held.composition.width(), 3840);
    EXPECT_EQ(held.document.saves, 2);
}

TEST(CompositionChange, AGridSizeBringsItsRoundedResolutionAlong) {
    Held held;
    SignalCount resolution(&held.composition, &Composition::resolutionChanged);
    held.composition.setGridSize(QSizeF(1279.6, 720.4));
    EXPECT_EQ(held.composition.resolution(), Resolution(1280, 720));
    EXPECT_EQ(resolution.count(), 0); // the dimensions were already these
    held.composition.setGridSize(QSizeF(1919.5, 1080));
    EXPECT_EQ(held.composition.resolution(), Resolution(1920, 1080));
    EXPECT_EQ(resolution.count(), 1);
    EXPECT_EQ(held.document.saves, 0);
}

TEST(CompositionChange, ACompositionOutsideADocumentChangesFreely) {
    Composition loose(nullptr, QSizeF(1920, 1080), {}, {}, {});
    loose.setName("Loose");
    loose.setOscId(12);
    loose.setWidgets({});
    EXPECT_EQ(loose.name(), QStringLiteral("Loose"));
    EXPECT_EQ(loose.oscId(), 12);
}

TEST(CompositionScaleDirection, NumberedRowByRowFromTheTopLeft) {
    using D = CompositionScaleDirection;
    const std::vector<std::pair<D, const char*>> expected{
        {D::topLeft, "Top Left"}, {D::top, "Top"},       {D::topRight, "Top Right"},
        {D::left, "Left"},        {D::center, "Center"}, {D::right, "Right"},
        {D::bottomLeft, "Bottom Left"}, {D::bottom, "Bottom"}, {D::bottomRight, "Bottom Right"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto [direction, text] = expected[i];
        EXPECT_EQ(rawValue(direction), int(i + 1));
        EXPECT_EQ(scaleDirectionFromRawValue(std::int64_t(i + 1)), direction);
        EXPECT_EQ(title(direction).resolvedEnglish(), QString(text));
    }
    EXPECT_FALSE(scaleDirectionFromRawValue(0));
    EXPECT_FALSE(scaleDirectionFromRawValue(10));
    EXPECT_EQ(title(CompositionChangeReason::oscAction).resolvedEnglish(), QStringLiteral("OSC action"));
    EXPECT_EQ(title(CompositionChangeReason::deleted).resolvedEnglish(), QStringLiteral("the active composition was deleted"));
}

} // namespace
} // namespace kestrin
