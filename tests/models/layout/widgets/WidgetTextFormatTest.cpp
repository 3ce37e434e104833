#include "models/layout/widgets/WidgetTextAttributes.h"
#include "models/layout/widgets/WidgetTextFormat.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace kestrin::widget_text_format_test {
using Json = nlohmann::ordered_json;

namespace {

TEST(WidgetFontSize, ReadsTheCurrentAndTheOlderForms) {
    const struct {
        const char* json;
        bool migrating;
        double points;
    } cases[] = {
        {R"({"fontSizeValue":40,"fontSize":100})", false, 40},
        {R"({"fontSize":100})", false, 18},
        {R"({})", false, 27},
        {R"({"fontSize":150})", false, 27},
        {R"({"fontSizeValue":"40","fontSize":300})", false, 27},
        {R"({"fontSizeValue":13.5})", false, 13.5},
        {R"({"size":500})", true, 36},
        {R"({"fontSizeValue":40})", true, 27},
        {R"({"size":50,"fontSizeValue":40})", true, 13.5},
        {R"({"size":49})", true, 27},
        // An integral number is the step whatever its JSON form.
        {R"({"fontSize":100.0})", false, 18},
        {R"({"fontSize":5e2})", false, 36},
        {R"({"size":500.0})", true, 36},
        {R"({"fontSize":100.5})", false, 27},
        {R"({"fontSize":true})", false, 27},
        {R"({"fontSize":-100})", false, 27},
        {R"([1,2])", false, 27},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidgetFontSize::decode(Json::parse(c.json), c.migrating).rawValue, c.points) << c.json;
    }
    // The cue-light group size reads by the same rule under its own keys.
    EXPECT_EQ(WidgetFontSize::decodeCurrent(Json::parse(R"({"groupTextSize":400})"), "groupTextSizeValue",
                                            "groupTextSize")
                  .rawValue,
              31.5);
    EXPECT_EQ(WidgetFontSize::decodeCurrent(Json::parse(R"({"groupTextSize":400.0})"), "groupTextSizeValue",
                                            "groupTextSize")
                  .rawValue,
              31.5);
}

TEST(WidgetFontSize, ClampsToTheEditorRangeBeforeDrawing) {
    const struct {
        double stored, drawn;
    } cases[] = {{2, 5}, {500, 400}, {27.5, 27.5}, {1e7, 400}, {-3, 5}, {INFINITY, 27}, {std::nan(""), 27}};
    for (const auto& c : cases) EXPECT_EQ(WidgetFontSize{c.stored}.clamped(), c.drawn) << c.stored;
}

TEST(WidgetFontSize, PresetsAndTheirTitles) {
    EXPECT_EQ(WidgetFontSize::presetFromRawValue(13.5), WidgetFontSize::Preset::micro);
    EXPECT_FALSE(WidgetFontSize::presetFromRawValue(13.6));
    EXPECT_EQ(WidgetFontSize::allPresets().size(), 16u);
    EXPECT_EQ(WidgetFontSize::title(WidgetFontSize::Preset::pt12), QStringLiteral("12"));
    EXPECT_EQ(WidgetFontSize::title(WidgetFontSize::Preset::extraLarge), QStringLiteral("36 (Extra Large)"));
    EXPECT_EQ(WidgetFontSize::title(WidgetFontSize::Preset::micro),
              QLocale().toString(13.5, 'f', 1) + QStringLiteral(" (Micro)"));
}

TEST(WidgetFont, OrderNamesAndStoredValues) {
    const std::vector<WidgetFont> expected{WidgetFont::arial,    WidgetFont::avenir,    WidgetFont::courierNew,
                                           WidgetFont::gillSans, WidgetFont::helvetica, WidgetFont::menlo};
    EXPECT_EQ(sortedCases(), expected);
    EXPECT_EQ(name(WidgetFont::gillSans), QStringLiteral("Gill Sans"));
    EXPECT_FALSE(widgetFontFromRawValue(7));
    EXPECT_STREQ(postScriptNames(WidgetFont::avenir), "Avenir-Book");
}

TEST(WidgetTextEnumerations, StoredValuesReadWithTheirFallbacks) {
    for (int raw : {1, 0, 9, -1}) EXPECT_EQ(widgetBackgroundFromStored(raw), WidgetBackground::none) << raw;
    EXPECT_EQ(widgetBackgroundFromStored(2), WidgetBackground::glow);
    EXPECT_EQ(widgetBackgroundFromStored(3), WidgetBackground::fill);
    for (int raw : {0, 1, 4, -1}) EXPECT_EQ(widgetWrappingFromStored(raw), WidgetWrapping::overflow) << raw;
    EXPECT_EQ(widgetWrappingFromStored(2), WidgetWrapping::truncate);
    EXPECT_EQ(widgetWrappingFromStored(3), WidgetWrapping::wrap);
    EXPECT_FALSE(widgetAlignmentFromRawValue(0));
    EXPECT_FALSE(widgetAlignmentFromRawValue(10));
    EXPECT_EQ(row(WidgetAlignment::bottomLeading), 2);
    EXPECT_EQ(column(WidgetAlignment::bottomLeading), 0);
    EXPECT_EQ(row(WidgetAlignment::trailing), 1);
    EXPECT_EQ(column(WidgetAlignment::top), 1);
}

TEST(WidgetPlatformColors, BackgroundColourOnlyForItsStyle) {
    const StoredColor text{1, 0, 0, 1};
    const StoredColor back{0, 0, 1, 0.5};
    const auto none = WidgetPlatformColors::make(text, WidgetBackground::none, back);
    EXPECT_FALSE(none.glow);
    EXPECT_FALSE(none.fill);
    const auto glow = WidgetPlatformColors::make(text, WidgetBackground::glow, back);
    EXPECT_EQ(glow.glow, back.toQColor());
    EXPECT_FALSE(glow.fill);
    const auto fill = WidgetPlatformColors::make(text, WidgetBackground::fill, back);
    EXPECT_FALSE(fill.glow);
    EXPECT_EQ(fill.fill, back.toQColor());
    EXPECT_EQ(fill.text, text.toQColor());
}

WidgetTextFormatData format(double size, WidgetFont font = WidgetFont::avenir) {
    WidgetTextFormatData f;
    f.fontSize = {size};
    f.font = font;
    return f;
}

TEST(MakeTextAttributes, FontAndGlowScaleWithTheOutputHeight) {
    const struct {
        double size, scale, fontPoints, blur;
    } cases[] = {
        {27, 1, 27, 6.75}, {27, 2, 54, 13.5}, {48, 1, 48, 9}, {36, 1, 36, 9}, {400, 2, 800, 18}, {1e6, 1, 400, 9},
        {2, 1, 2, 0.5}, {3, 2, 6, 1.5},
    };
    WidgetPlatformColors colors{Qt::white, QColor(Qt::black), std::nullopt};
    for (const auto& c : cases) {
        const auto a = WidgetHandlerTextFormat::makeTextAttributes(format(c.size), colors, std::nullopt, c.scale);
        EXPECT_DOUBLE_EQ(a.font.pointSizeF(), c.fontPoints) << c.size << " at " << c.scale;
        EXPECT_DOUBLE_EQ(a.glowRadius, c.blur) << c.size << " at " << c.scale;
        EXPECT_EQ(a.entryCount(), 5);
    }
}

TEST(MakeTextAttributes, AlignmentColumnAndWrappingGiveAlignmentAndLineBreak) {
    const struct {
        WidgetAlignment alignment;
        WidgetWrapping wrapping;
        Qt::Alignment horizontal;
        WidgetLineBreak lineBreak;
    } cases[] = {
        {WidgetAlignment::trailing, WidgetWrapping::truncate, Qt::AlignRight, WidgetLineBreak::truncateHead},
        {WidgetAlignment::center, WidgetWrapping::wrap, Qt::AlignHCenter, WidgetLineBreak::characterWrap},
        {WidgetAlignment::bottomLeading, WidgetWrapping::overflow, Qt::AlignLeft, WidgetLineBreak::standard},
        {WidgetAlignment::topLeading, WidgetWrapping::truncate, Qt::AlignLeft, WidgetLineBreak::truncateTail},
        {WidgetAlignment::bottom, WidgetWrapping::truncate, Qt::AlignHCenter, WidgetLineBreak::truncateMiddle},
    };
    WidgetPlatformColors colors{Qt::white, std::nullopt, std::nullopt};
    for (const auto& c : cases) {
        const auto a = WidgetHandlerTextFormat::makeTextAttributes(
            format(27), colors, WidgetAlignableData{c.alignment, c.wrapping}, 1);
        EXPECT_EQ(a.horizontalAlignment, c.horizontal);
        EXPECT_EQ(a.lineBreak, c.lineBreak);
    }
    const auto plain = WidgetHandlerTextFormat::makeTextAttributes(format(27), colors, std::nullopt, 1);
    EXPECT_FALSE(plain.horizontalAlignment);
    EXPECT_EQ(plain.entryCount(), 4);
}

TEST(MakeTextAttributes, GlowWinsOverFillAndUnderlineFollowsTheFlag) {
    auto f = format(27);
    f.underline = true;
    const auto a = WidgetHandlerTextFormat::makeTextAttributes(
        f, WidgetPlatformColors{Qt::white, QColor(Qt::red), QColor(Qt::blue)}, std::nullopt, 1);
    EXPECT_TRUE(a.glowColor);
    EXPECT_FALSE(a.fillColor);
    EXPECT_TRUE(a.font.underline());
    const auto filled = WidgetHandlerTextFormat::makeTextAttributes(
        format(27), WidgetPlatformColors{Qt::white, std::nullopt, QColor(Qt::blue)}, std::nullopt, 1);
    EXPECT_EQ(filled.fillColor, QColor(Qt::blue));
    EXPECT_FALSE(filled.glowColor);
    EXPECT_EQ(filled.entryCount(), 5);
}

TEST(WidgetFonts, EveryFontResolvesToItsInstalledFamily) {
    for (auto font : sortedCases()) {
        const auto mapped = installedFamily(font);
        const QFont f = makeWidgetFont(font, 27, false, false);
        if (QFontDatabase::families().contains(QString::fromUtf8(mapped.family))) {
            EXPECT_EQ(QFontInfo(f).family(), QString::fromUtf8(mapped.family)) << name(font).toStdString();
        }
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 27);
    }
}

TEST(WidgetFonts, BoldAndItalicOnlyWhereTheFamilyHasTheFace) {
    // DejaVu Sans Mono has all four faces.
    const QFont both = makeWidgetFont(WidgetFont::menlo, 20, true, true);
    EXPECT_TRUE(both.bold());
    EXPECT_TRUE(both.italic());
    const QFont plain = makeWidgetFont(WidgetFont::menlo, 20, false, false);
    EXPECT_FALSE(plain.bold());
    EXPECT_FALSE(plain.italic());
}

} // namespace

} // namespace kestrin::widget_text_format_test
