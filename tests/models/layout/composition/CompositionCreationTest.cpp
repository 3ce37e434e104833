#include "../LayoutTestSupport.h"

#include "models/layout/composition/Composition.h"
#include "support/LogLines.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using namespace kestrin::test;

TEST(CompositionCreation, StarterWidgetsAreLaidOutForEachSize) {
    struct Case {
        QSizeF size;
        QSizeF box;
        QPointF elapsed, cue, clock;
    };
    const double my1920 = 15.0 * 1920 / 1080;
    const std::vector<Case> cases{
        {{1280, 720}, {320, 160}, {10, 10}, {10, 550}, {950, 550}},
        {{1920, 1080}, {480, 240}, {15, 15}, {15, 825}, {1425, 825}},
        {{3840, 2160}, {960, 480}, {30, 30}, {30, 1650}, {2850, 1650}},
        // Margins are not rounded: 8.4375 across, 15 x 1920 / 1080 down.
        {{1080, 1920}, {270, 427}, {8.4375, my1920}, {8.4375, 1920 - 427 - my1920}, {1080 - 270 - 8.4375, 1920 - 427 - my1920}},
    };
    for (const auto& c : cases) {
        const auto frames = Composition::starterFrames(c.size);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].kind, WidgetKind::eosElapsed);
        EXPECT_EQ(frames[1].kind, WidgetKind::eosCue);
        EXPECT_EQ(frames[2].kind, WidgetKind::dateTime);
        EXPECT_EQ(frames[0].alignment, WidgetAlignment::topLeading);
        EXPECT_EQ(frames[1].alignment, WidgetAlignment::bottomLeading);
        EXPECT_EQ(frames[2].alignment, WidgetAlignment::bottomTrailing);
        for (const auto& f : frames) EXPECT_EQ(f.size, c.box) << c.size.width();
        EXPECT_DOUBLE_EQ(frames[0].location.x(), c.elapsed.x());
        EXPECT_DOUBLE_EQ(frames[0].location.y(), c.elapsed.y());
        EXPECT_DOUBLE_EQ(frames[1].location.x(), c.cue.x());
        EXPECT_DOUBLE_EQ(frames[1].location.y(), c.cue.y());
        EXPECT_DOUBLE_EQ(frames[2].location.x(), c.clock.x());
        EXPECT_DOUBLE_EQ(frames[2].location.y(), c.clock.y());
    }
}

TEST(CompositionCreation, NewCompositionsPickTheirPresetNameAndDefaultFlag) {
    struct Case {
        QSizeF size;
        ResolutionPreset preset;
        QString name;
        std::set<Resolution> inUse;
        bool isDefault;
        QSizeF expectedSize;
    };
    const std::vector<Case> cases{
        {{1920, 1200}, ResolutionPreset::custom, "Custom", {}, true, {1920, 1200}},
        {{1080, 1920}, ResolutionPreset::hd1080pPortrait, "1080p Portrait", {Resolution(1920, 1080)}, true, {1080, 1920}},
        {{1920, 1080}, ResolutionPreset::hd1080p, "1080p Landscape", {Resolution(1920, 1080)}, false, {1920, 1080}},
        // Sizes a composition may not have fall back to 1080p.
        {{0, 720}, ResolutionPreset::hd1080p, "1080p Landscape", {}, true, {1920, 1080}},
        {{-1280, 720}, ResolutionPreset::hd1080p, "1080p Landscape", {}, true, {1920, 1080}},
        {{20000, 720}, ResolutionPreset::hd1080p, "1080p Landscape", {}, true, {1920, 1080}},
    };
    for (const auto& c : cases) {
        Composition composition(nullptr, c.size, {}, {}, c.inUse);
        EXPECT_EQ(composition.resolutionPreset(), c.preset) << c.size.width();
        EXPECT_EQ(composition.name(), c.name);
        EXPECT_EQ(composition.defaultForResolution(), c.isDefault);
        EXPECT_EQ(composition.gridSize(), c.expectedSize);
        EXPECT_EQ(composition.resolution().size(), c.expectedSize);
    }
    const auto unsized = Composition::makeStarter(nullptr, std::nullopt, {}, {}, {});
    EXPECT_EQ(unsized->resolutionPreset(), ResolutionPreset::hd1080p);
}

TEST(CompositionCreation, TheDefaultSetIsNumberedOneToThree) {
    const auto defaults = Composition::makeDefaults(nullptr, {});
    ASSERT_EQ(defaults.size(), 3u);
    const std::vector<ResolutionPreset> presets{ResolutionPreset::hd720p, ResolutionPreset::hd1080p,
                                                ResolutionPreset::hd4k};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(defaults[i]->resolutionPreset(), presets[i]);
        EXPECT_EQ(defaults[i]->oscId(), std::int64_t(i + 1));
        EXPECT_TRUE(defaults[i]->defaultForResolution());
        EXPECT_EQ(defaults[i]->name(), title(presets[i]).resolved());
    }
}

TEST(CompositionCreation, TheOscNumberIsTheLowestFreeAndAfter998Always999) {
    EXPECT_EQ(Composition::nextFreeOscId({}), 1);
    EXPECT_EQ(Composition::nextFreeOscId({1, 2, 4}), 3);
    std::set<std::int64_t> taken;
    for (int i = 1; i <= 998; ++i) taken.insert(i);
    EXPECT_EQ(Composition::nextFreeOscId(taken), 999);
    // Every number taken: 999 again, stored as a number.
    taken.insert(999);
    Composition shared(nullptr, QSizeF(1920, 1080), {}, taken, {});
    EXPECT_EQ(shared.oscId(), 999);
    EXPECT_EQ(shared.encode().at("oscId"), 999);
}

TEST(CompositionCreation, ACopyHasNewIdsAndKeepsTheSourcesDrawingOrder) {
    auto a = TestTextWidget::make(true, QPointF(10, 20));
    auto b = TestTextWidget::make(false, QPointF(30, 40));
    CountingWidgetDocument document;
    Composition source(&document, QSizeF(1280, 720), {a, b}, {}, {});
    source.setWidgetsZOrder({b->id(), a->id()});
    const int asked = document.added + document.removed + document.saves;
    const auto copy = Composition::duplicating(source, {1, 2}, {source.name(), source.name() + " Copy"});
    EXPECT_NE(copy->id(), source.id());
    EXPECT_EQ(copy->name(), source.name() + " Copy 2");
    EXPECT_FALSE(copy->defaultForResolution());
    EXPECT_EQ(copy->portableSettings(), nullptr);
    EXPECT_EQ(copy->oscId(), 3);
    EXPECT_EQ(copy->resolutionPreset(), ResolutionPreset::hd720p);
    EXPECT_EQ(copy->gridSize(), QSizeF(1280, 720));
    ASSERT_EQ(copy->widgets().size(), 2u);
    const auto& ca = copy->widgets()[0];
    const auto& cb = copy->widgets()[1];
    EXPECT_NE(ca->id(), a->id());
    EXPECT_EQ(ca->placement().location(), QPointF(10, 20));
    EXPECT_EQ(ca->enabled(), true);
    EXPECT_EQ(cb->enabled(), false);
    EXPECT_EQ(ca->composition(), copy.get());
    EXPECT_EQ(copy->widgetsZOrder(), (std::vector<QUuid>{cb->id(), ca->id()}));
    // Making the copy asked nothing of the document.
    EXPECT_EQ(document.added + document.removed + document.saves, asked);
}

TEST(CompositionCreation, AWidgetNoFamilyCanCopyIsLeftOutOfTheCopyAndItsOrder) {
    auto a = TestTextWidget::make(true);
    auto carried = std::make_shared<OpaqueWidget>(
        WidgetKind::sACN, nlohmann::ordered_json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()}},
        WidgetMigrationIds{});
    Composition source(nullptr, QSizeF(1920, 1080), {carried, a}, {}, {});
    const auto copy = Composition::duplicating(source, {}, {});
    ASSERT_EQ(copy->widgets().size(), 1u);
    EXPECT_EQ(copy->widgetsZOrder(), std::vector<QUuid>{copy->widgets()[0]->id()});
}

} // namespace
} // namespace kestrin
