// The sACN level widget: the slots read for each address and size, the
// level texts, the template, the stored form's refusals, and the widget
// made from the oldest overlay form.
#include "families/sacn/widgets/SACNWidget.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace sacn_widget_test {
namespace {

using Size = SACNValueSize;
using Format = SACNValueFormat;

TEST(SACNWidget, LevelTextsTable) {
    sacn::Levels levels{};
    auto set = [&](std::vector<std::pair<int, std::uint8_t>> slots) {
        levels.fill(0);
        for (const auto& [slot, level] : slots) levels[std::size_t(slot - 1)] = level;
    };
    const struct {
        std::int64_t address;
        Size size;
        Format format;
        std::vector<std::pair<int, std::uint8_t>> slots;
        const char* expected;
    } cases[] = {
        {1, Size::bit8, Format::percent, {}, "0%"},
        {1, Size::bit8, Format::percent, {{1, 128}}, "50%"},
        {1, Size::bit8, Format::percent, {{1, 1}}, "0%"},
        {1, Size::bit8, Format::percent, {{1, 2}}, "1%"},
        {1, Size::bit8, Format::percent, {{1, 254}}, "100%"},
        {1, Size::bit16, Format::output, {{1, 1}, {2, 2}}, "258"},
        {1, Size::bit16, Format::percent, {{1, 128}}, "50%"},
        {1, Size::bit24, Format::output, {{1, 1}, {2, 2}, {3, 3}}, "66051"},
        {600, Size::bit8, Format::output, {{512, 9}}, "9"},
        {512, Size::bit16, Format::percent, {{512, 255}}, "100%"},
        {511, Size::bit24, Format::output, {{511, 1}, {512, 2}}, "258"},
        {510, Size::bit24, Format::output, {{510, 1}, {511, 0}, {512, 1}}, "65537"},
        {-5, Size::bit8, Format::output, {{1, 7}}, "7"},
    };
    for (const auto& c : cases) {
        set(c.slots);
        const auto data = SACNWidgetData::of({c.address, c.size, c.format});
        EXPECT_EQ(sacnLevelText(data, levels), c.expected) << c.address << " " << int(c.size);
    }
    EXPECT_EQ(SACNWidgetData::of({600, Size::bit8, Format::output}).index, 511);
    EXPECT_EQ(SACNWidgetData::of({512, Size::bit16, Format::output}).valueSize, Size::bit8);
    EXPECT_EQ(SACNWidgetData::of({511, Size::bit24, Format::output}).valueSize, Size::bit16);
}

TEST(SACNWidget, NewWidgetAndStoredForm) {
    auto widget = SACNWidget::make(true, QPointF(0, 0), QSizeF(200, 50), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->makeFormatterText(), QString("%01: %02"));
    EXPECT_EQ(widget->address(), 1);
    EXPECT_EQ(widget->valueFormat(), Format::percent);
    widget->setAddress(7);
    widget->setValueSize(Size::bit16);
    const auto json = widget->encode();
    EXPECT_EQ(json["address"], 7);
    EXPECT_EQ(json["valueSize"], 16);
    EXPECT_EQ(json["valueFormat"], 2);
    for (const auto& [key, bad] : std::vector<std::pair<const char*, int>>{{"valueSize", 12}, {"valueFormat", 0}}) {
        auto copy = json;
        copy[key] = bad;
        EXPECT_THROW(SACNWidgetValues::decode(copy), StoredValueError) << key;
    }
    EXPECT_EQ(SACNWidgetValues::decode(json), widget->values());
}

TEST(SACNWidget, AnOldestFormLevelWidgetKeepsItsPlaceRecordAndPieces) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::sACN;
    legacy.id = QUuid::createUuid();
    legacy.name = QStringLiteral("Haze");
    legacy.enabled = true;
    legacy.column = 150;
    legacy.row = 201;
    legacy.connectionId = QUuid::createUuid();
    legacy.size = LegacyWidgetSize::large;
    legacy.customStyleComponents = {3, 104, 2};
    const auto made = legacy.makeWidget(ResolutionPreset::hd1080p, {});
    auto* plain = dynamic_cast<SACNWidget*>(made.get());
    ASSERT_TRUE(plain) << "carried as an unread widget";
    EXPECT_EQ(plain->id(), legacy.id);
    EXPECT_EQ(plain->common().name(), legacy.name);
    EXPECT_EQ(plain->placement().location(), QPointF(720, 825));
    EXPECT_EQ(plain->placement().size(), QSizeF(480, 240));
    EXPECT_EQ(plain->connection()->connectionId(), legacy.connectionId);
    EXPECT_EQ(plain->textFormat()->fontSize().rawValue, points(LegacyWidgetSize::large));
    EXPECT_EQ(plain->makeFormatterText(), QStringLiteral("%03 %02"));
    // Without its level record: a new widget's values.
    EXPECT_EQ(plain->values(), SACNWidgetValues{});

    using L = LegacySACNWidget;
    const struct {
        L::ValueSize size;
        L::ValueFormat format;
        Size expectedSize;
        Format expectedFormat;
    } cases[] = {
        {L::ValueSize::bit8, L::ValueFormat::percent, Size::bit8, Format::percent},
        {L::ValueSize::bit16, L::ValueFormat::output, Size::bit16, Format::output},
        {L::ValueSize::bit24, L::ValueFormat::percent, Size::bit24, Format::percent},
    };
    for (const auto& c : cases) {
        legacy.sACN = L{300, QStringLiteral("Haze level"), c.size, c.format};
        const auto widget = SACNWidget::legacy(legacy, ResolutionPreset::hd4k);
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->values(), (SACNWidgetValues{300, c.expectedSize, c.expectedFormat})) << int(c.size);
        EXPECT_EQ(widget->customLabel(), QStringLiteral("Haze level"));
        EXPECT_EQ(widget->placement().size(), QSizeF(960, 480));
    }
}

} // namespace
} // namespace sacn_widget_test
} // namespace kestrin
