// The show name and number widget: its two templates filled with the show's
// identity, its stored form, and a handler that draws on every
// reconfiguration.
#include "models/layout/TextHandlerFixture.h"

#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/ShowInfoWidget.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Style = ShowInfoWidget::Style;

TEST(ShowInfoWidget, TheStylesFillTheNameAndPaddedNumber) {
    struct Case {
        Style style;
        WidgetShowInfo info;
        const char* text;
    };
    const std::vector<Case> cases{
        {Style::name, {"Hamlet", "007"}, "Hamlet"},
        {Style::nameNumber, {"Hamlet", "007"}, "Hamlet 007"},
        {Style::nameNumber, {"Hamlet", "1234"}, "Hamlet 1234"},
        {Style::name, {"", "007"}, " "},
        {Style::nameNumber, {"", "007"}, "  007"},
        // Only the template is scanned.
        {Style::nameNumber, {"Take %02", "5"}, "Take %02 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(showInfoText(ShowInfoWidget::formatterText(c.style), c.info), QString::fromLatin1(c.text));
    }
}

TEST(ShowInfoWidget, StoredStylesReadBackOrFallBackToTheName) {
    const auto widget = ShowInfoWidget::make(true, QPointF(1, 2), QSizeF(300, 60), WidgetAlignment::center, true);
    EXPECT_EQ(widget->style(), Style::name);
    widget->setStyle(Style::nameNumber);
    EXPECT_EQ(widget->common().listSubtitle(), ShowInfoWidget::subtitle(Style::nameNumber));
    auto stored = widget->encode();
    EXPECT_EQ(stored.at("style"), 2);
    EXPECT_FALSE(stored.contains("row"));
    EXPECT_TRUE(stored.contains("fontSizeValue"));
    EXPECT_EQ(ShowInfoWidget::decode(stored, {}, std::nullopt)->encode().dump(), stored.dump());
    for (int raw : {0, 1, 3, 9999}) {
        stored["style"] = raw;
        EXPECT_EQ(ShowInfoWidget::decode(stored, {}, std::nullopt)->style(), Style::name) << raw;
    }
    stored.erase("style");
    EXPECT_ANY_THROW(ShowInfoWidget::decode(stored, {}, std::nullopt));

    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::showInfo;
    legacy.style = LegacyWidgetStyle::styleB;
    EXPECT_EQ(ShowInfoWidget::legacy(legacy, ResolutionPreset::hd1080p)->style(), Style::nameNumber);
    legacy.style = LegacyWidgetStyle::custom;
    EXPECT_EQ(ShowInfoWidget::legacy(legacy, ResolutionPreset::hd1080p)->style(), Style::name);
}

TEST(ShowInfoWidgetHandler, DrawsOnEveryReconfigurationWithoutAWaitingText) {
    const auto host = std::make_shared<test::ConditionHost>();
    const auto widget = ShowInfoWidget::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::center, true);
    ShowInfoWidgetHandlerSettings settings;
    settings.data = widget->data();
    settings.alignable = widget->alignableData();
    settings.format = *widget->textFormatData();
    settings.colors = *widget->platformColors();
    settings.showInfo = {"Hamlet", "007"};
    const auto handler = std::make_shared<ShowInfoWidgetHandler>(settings, Resolution(1920, 1080), host);
    host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
    QString text;
    widgetHandlerQueue()->sync([&] { text = handler->text(); });
    EXPECT_EQ(text, "Hamlet");
    widgetHandlerQueue()->sync([&] {
        handler->configure(settings, Resolution(1920, 1080));
        handler->configure(settings, Resolution(1920, 1080));
    });
    test::drainWidgetQueue();
    EXPECT_EQ(host->sink->count(), 2u) << "the same text draws again on a reconfiguration";
}

} // namespace
} // namespace kestrin
