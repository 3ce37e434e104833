// The static text widget: its stored form and fallbacks, the list subtitle
// that follows the text, and a handler that draws the text as typed.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/StaticTextWidget.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// Key order is part of what is pinned here, along with the round trip and the fallbacks. One
// stored object is edited step by step, so each later decode also sees the earlier edits, such as
// a textFont left at 7.
TEST(StaticTextWidget, StoredFormReadsBackAndOutOfRangeNumbersFallBack) {
    const auto widget = StaticTextWidget::make(true, QPointF(100, 40), QSizeF(320, 160), WidgetAlignment::center, true);
    // A new widget already has its text as the list subtitle, before any setText call.
    EXPECT_EQ(widget->common().listSubtitle(), widget->text());
    widget->setText(QStringLiteral("Line one\nLine %02"));
    auto stored = widget->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    // The list is in writing order, not sorted, so moving a key in the encoding fails the test as
    // surely as dropping one.
    const std::vector<std::string> expected{"id", "name", "enabled", "location", "size", "alignment", "wrapping",
                                            "fontSizeValue", "textFont", "textBold", "textItalic", "textUnderline",
                                            "textColor", "textBackgroundStyle", "textBackgroundColor", "text"};
    EXPECT_EQ(keys, expected);
    // Comparing the dumped text rather than the values also catches a changed key order.
    EXPECT_EQ(StaticTextWidget::decode(stored, {}, std::nullopt)->encode().dump(), stored.dump());

    // A font number the widget can't use doesn't make decode throw; the font becomes menlo.
    for (int raw : {0, 7}) {
        stored["textFont"] = raw;
        EXPECT_EQ(StaticTextWidget::decode(stored, {}, std::nullopt)->textFormat()->font(), WidgetFont::menlo) << raw;
    }
    for (int raw : {0, 1, 4}) {
        stored["textBackgroundStyle"] = raw;
        EXPECT_EQ(StaticTextWidget::decode(stored, {}, std::nullopt)->textColor()->textBackgroundStyle(),
                  WidgetBackground::none)
            << raw;
    }
    // With a preset the box is the preset's, not "size".
    stored["row"] = 0;
    stored["column"] = 0;
    stored["size"] = 300;
    // The bare number 300 has replaced the object encode wrote under "size", and the box still
    // comes out as 480 by 240.
    EXPECT_EQ(StaticTextWidget::decode(stored, {}, ResolutionPreset::hd1080p)->placement().size(), QSizeF(480, 240));
    // A fresh encoding for each key makes sure that the throw comes from that one missing key and
    // not from the edits made to stored above.
    for (const char* key : {"text", "textBold", "textColor", "location"}) {
        auto missing = widget->encode();
        missing.erase(key);
        EXPECT_ANY_THROW(StaticTextWidget::decode(missing, {}, std::nullopt)) << key;
    }
}

// Older shows wrote the size as a step number, also as 100.0; read back, the
// widget holds the step's points and writes only them.
TEST(StaticTextWidget, AnOlderStepSizeWrittenAsAFractionlessNumberReadsAsItsPoints) {
    const auto widget = StaticTextWidget::make(true, QPointF(100, 40), QSizeF(320, 160), WidgetAlignment::center, true);
    auto stored = widget->encode();
    // With the point size gone, the step number is the only font size left to read.
    stored.erase("fontSizeValue");
    stored["fontSize"] = 100.0;
    // Going through text keeps the value a floating-point number: 100.0 is dumped with its
    // fraction and parsed back as a double, not as an integer.
    const auto read = StaticTextWidget::decode(nlohmann::ordered_json::parse(stored.dump()), {}, std::nullopt);
    // Step 100 stands for 18 points.
    EXPECT_EQ(read->textFormat()->fontSize().rawValue, 18);
    const auto written = read->encode();
    EXPECT_EQ(written.at("fontSizeValue"), 18);
    EXPECT_FALSE(written.contains("fontSize"));

    // With row, column and a preset, "size" carries the step: 500.0 gives 36 points, although
    // "fontSize" still holds 100.0 in the same object.
    stored["row"] = 0;
    stored["column"] = 0;
    stored["size"] = 500.0;
    EXPECT_EQ(StaticTextWidget::decode(nlohmann::ordered_json::parse(stored.dump()), {}, ResolutionPreset::hd1080p)
                  ->textFormat()
                  ->fontSize()
                  .rawValue,
              36);
}

TEST(StaticTextWidget, TheSubtitleFollowsTheTextAndOnlyRealEditsReport) {
    // Declared before the composition that points to it, so it is destroyed after it.
    test::CountingWidgetDocument document;
    Composition composition(&document, QSizeF(1920, 1080), {}, {}, {});
    const auto widget = StaticTextWidget::make(true, QPointF(0, 0), QSizeF(320, 160), WidgetAlignment::center, true);
    widget->setText(QStringLiteral("Before"));
    EXPECT_EQ(widget->common().listSubtitle(), "Before") << "without a composition the subtitle still follows";
    EXPECT_TRUE(document.applied.empty());
    widget->setComposition(&composition);
    // This is the text the widget already holds, so it must not report; the empty text below is
    // the real edit.
    widget->setText(QStringLiteral("Before"));
    widget->setText(QString());
    EXPECT_EQ(widget->common().listSubtitle(), QString());
    // Reports arrive with a delay. The test waits for the first one, then spins 300 ms more so
    // that an unwanted second one would have time to show up in the count.
    EXPECT_TRUE(test::spinUntil([&] { return !document.applied.empty(); }));
    test::spinFor(std::chrono::milliseconds(300));
    EXPECT_EQ(document.applied.size(), 1u);

    const auto copy = StaticTextWidget::duplicating(*widget, true, QSizeF(1.5, 1.5));
    EXPECT_EQ(copy->text(), widget->text());
    const auto converted = StaticTextWidget::converting(*copy);
    // The text was emptied above, so this also shows that the default text isn't empty.
    EXPECT_NE(converted->text(), widget->text()) << "a converted widget starts from the default text";
    widget->setComposition(nullptr);
}

TEST(StaticTextWidgetHandler, DrawsTheTextAsTypedAndASpaceForNone) {
    const auto host = std::make_shared<test::ConditionHost>();
    const auto widget = StaticTextWidget::make(true, QPointF(0, 0), QSizeF(400, 60), WidgetAlignment::topLeading, true);
    widget->setText(QStringLiteral("Take %01 at 100%"));
    const auto handler = std::dynamic_pointer_cast<StaticTextWidgetHandler>(
        widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
    ASSERT_TRUE(handler);
    host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
    // Handler state is touched on the widget queue. The call is synchronous, so locals captured by
    // reference are filled when it returns.
    const auto onQueue = [](auto&& f) { widgetHandlerQueue()->sync(f); };
    onQueue([&] { handler->refreshConnectionCondition(); });
    // Without draining the queue, the sink could be counted before the layer has reached it.
    test::drainWidgetQueue();
    QString text;
    // Starts as true so that the false expected below must have come from the handler.
    bool renderer = true;
    onQueue([&] { text = handler->text(); renderer = handler->textRenderer().has_value(); });
    EXPECT_EQ(text, "Take %01 at 100%") << "drawn as typed, no template filled";
    EXPECT_FALSE(renderer);
    EXPECT_EQ(host->sink->count(), 1u);

    widget->setText(QString());
    widget->alignable()->setWrapping(WidgetWrapping::wrap);
    // The existing handler learns of the edits through this reconfiguration, built from the
    // widget's current data and applied on the queue.
    auto reconfiguration = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
    onQueue([&] { reconfiguration.apply(*handler); });
    test::drainWidgetQueue();
    onQueue([&] { text = handler->text(); renderer = handler->textRenderer().has_value(); });
    // An empty text is drawn as a single space, so there is still a layer to deliver.
    EXPECT_EQ(text, " ");
    EXPECT_TRUE(renderer) << "wrapping makes a renderer";
    // Text and wrapping both changed, but they arrive in one reconfiguration and add one delivery.
    EXPECT_EQ(host->sink->count(), 2u);
}

} // namespace
} // namespace kestrin
