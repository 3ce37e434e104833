// The custom OSC widget: its pattern over the connection's variables, the
// text of each kind of argument, its stored form, and what its handler
// shows for each connection condition.
#include "models/layout/TextHandlerFixture.h"

#include "families/customosc/widgets/CustomOSCWidget.h"
#include "families/customosc/widgets/CustomOSCWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace custom_osc_widget_test {
namespace {

using Condition = WidgetHandlerConnectionCondition;
using Fixture = test::TextHandlerFixture<CustomOSCWidget, CustomOSCWidgetHandler>;

// Table keys count from 0 while patterns count from 1, so table[0] is what "%1" reads and table[2]
// what "%3" reads. Each entry holds the arguments first and the extra address parts second. Key 1
// is left out on purpose for "%2", and "Act %05" holds a percent sign to show that inserted text
// is not read as a pattern again.
OSCVariableTable cueTable() {
    OSCVariableTable table;
    table[0] = {{OSCArguments::int32(5)}, {"12", "go"}};
    table[2] = {{OSCArguments::float32(2.0f), OSCArguments::string("Act %05")}, {}};
    return table;
}

TEST(CustomOSCWidget, PatternsReadArgumentsAndExtraAddressParts) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    // ":n" picks an argument and "@n" an extra address part, both counted from 1, so "Cue %1:1
    // %1@1" gives 5 and then 12. A bare "%1" means the first argument, and a colon with no number
    // after it stays as plain text. In "%0 %21 %2" none of the three has a value, so just the two
    // spaces between them are left.
    const std::vector<Case> cases{
        {"Cue %1:1 %1@1", "Cue 5 12"},
        {"%1", "5"},
        {"%1@2", "go"},
        {"%1@3", ""},
        {"%3:1|%3:2", "2.0|Act %05"},
        {"%1:", "5:"},
        {"%0 %21 %2", "  "},
        {"plain", "plain"},
    };
    const auto table = cueTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The last argument decides how "@" is read. With true "%1@1" is the address part 12; with
        // false, as below, it is the argument 5.
        EXPECT_EQ(resolveVariablePattern(parsePattern(QString::fromLatin1(c.pattern)), table, true),
                  QString::fromLatin1(c.text));
    }
    // A disguise-style reading takes "@" as an argument reference.
    EXPECT_EQ(resolveVariablePattern(parsePattern("%1@1"), table, false), "5");
    // The indexes come back counted from 0, in pattern order and with repeats kept: two uses of
    // "%1" give 0 twice, and "%3" gives 2.
    EXPECT_EQ(referencedVariables(parsePattern("%1:1 %1@2 %3")), (std::vector<std::int64_t>{0, 0, 2}));
}

TEST(CustomOSCWidget, EachArgumentKindHasItsText) {
    struct Case {
        OSCArgument argument;
        const char* text;
    };
    // A whole float keeps its ".0", which sets it apart from an integer. 0.1f is written in its
    // short form and not with the digits it gains when widened to a double. A blob shows its
    // length in place of its content.
    const std::vector<Case> cases{
        {OSCArguments::int32(-42), "-42"},
        {OSCArguments::float32(2.0f), "2.0"},
        {OSCArguments::float32(0.1f), "0.1"},
        {OSCArguments::float64(1e300), "1e+300"},
        {OSCArguments::int64(1234567890123), "1234567890123"},
        {OSCArguments::string("text"), "text"},
        {OSCArguments::blob(std::vector<std::uint8_t>{1, 2, 3, 4}), "4 bytes"},
        {OSCArguments::boolean(true), "true"},
        {OSCArguments::boolean(false), "false"},
        {OSCArguments::nil(), "nil"},
        {OSCArgument(OSCArgument::Infinitum{}), "impulse"},
    };
    for (const auto& c : cases) EXPECT_EQ(oscArgumentText(c.argument), QString::fromLatin1(c.text)) << c.text;
}

// In the first string the line feed, the escape byte and the direction override are removed, but
// "[2J" stays because those are ordinary printable characters.
TEST(CustomOSCWidget, SenderTextIsBoundedAndDrawable) {
    // Controls and direction overrides go; the rest stays.
    EXPECT_EQ(oscArgumentText(OSCArguments::string("a\nb\x1b[2J\u202Ec")), "ab[2Jc");
    // 5000 characters go in and exactly variableTextLimit come out, so long text is cut rather
    // than refused.
    const QString drawn = oscArgumentText(OSCArguments::string(std::string(5000, 'y')));
    EXPECT_EQ(drawn.size(), variableTextLimit);
    OSCVariableTable table;
    // Address parts come from the sender just as arguments do, so they go through the same
    // removal: the tab between x and y is dropped.
    table[0] = {{}, {std::string("x\ty")}};
    EXPECT_EQ(resolveVariablePattern(parsePattern("%1@1"), table, true), "xy");
}

TEST(CustomOSCWidget, NewWidgetsStoreTheirPatternAndReadItBack) {
    const auto widget = CustomOSCWidget::make(true, QPointF(10, 20), QSizeF(300, 60), WidgetAlignment::center, true);
    EXPECT_EQ(widget->variablePattern(), "%1:1");
    EXPECT_EQ(widget->common().listSubtitle(), "%1:1");
    EXPECT_EQ(widget->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    widget->setVariablePattern("Cue %1:1");
    EXPECT_EQ(widget->common().listSubtitle(), "Cue %1:1");
    ASSERT_EQ(widget->variablePatternParts().size(), 3u);

    const auto stored = widget->encode();
    std::vector<std::string> keys;
    // The keys are collected in stored order, which lets the next check require that the widget's
    // own key comes after the common ones.
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    EXPECT_EQ(keys.back(), "variablePattern");
    EXPECT_EQ(stored.at("variablePattern"), "Cue %1:1");
    EXPECT_FALSE(stored.contains("row"));
    const auto read = CustomOSCWidget::decode(stored, {}, std::nullopt);
    // Comparing the dumped text covers the order of the keys as well as their values.
    EXPECT_EQ(read->encode().dump(), stored.dump());

    // A missing pattern and one of the wrong type must both fail the decoding instead of falling
    // back to the default. Each case starts from its own copy, so only one thing is wrong at a
    // time.
    auto missing = stored;
    missing.erase("variablePattern");
    EXPECT_ANY_THROW(CustomOSCWidget::decode(missing, {}, std::nullopt));
    auto wrong = stored;
    wrong["variablePattern"] = 3;
    EXPECT_ANY_THROW(CustomOSCWidget::decode(wrong, {}, std::nullopt));

    const auto copy = CustomOSCWidget::duplicating(*widget, true, std::nullopt);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->variablePattern(), "Cue %1:1");
    // The original sits at (10, 20). A copy made without a scale starts at the origin and keeps
    // the pattern.
    EXPECT_EQ(copy->placement().location(), QPointF(0, 0));
}

TEST(CustomOSCWidget, AnOlderOverlayWidgetKeepsItsPatternAndConnection) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::customOSC;
    legacy.variablePattern = QStringLiteral("Cue %1:1");
    legacy.connectionId = QUuid::createUuid();
    const auto widget = CustomOSCWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->variablePattern(), "Cue %1:1");
    EXPECT_EQ(widget->connection()->connectionId(), legacy.connectionId);
    EXPECT_EQ(widget->alignable()->wrapping(), WidgetWrapping::overflow);
}

TEST(CustomOSCWidgetHandler, ShowsThePatternWhileTheConnectionLetsDataThrough) {
    // The pattern is set before make(), so the handler is built with it. The connection starts out
    // disabled, which is why a placeholder is expected instead of the waiting text.
    Fixture f(Condition::available(ConnectionStatus::disabled()));
    f.widget->setVariablePattern("Cue %1:1 %1@1");
    f.make();
    const QString placeholder = f.text();
    EXPECT_NE(placeholder, localized("WIDGET_COMMON_WAITING_WARNING"));
    EXPECT_EQ(f.shown(cueTable()), placeholder) << "a disabled connection keeps its placeholder";

    f.host->condition = Condition::available(ConnectionStatus::listening());
    f.refresh();
    EXPECT_EQ(f.text(), placeholder) << "the table that met the placeholder does not come back";
    EXPECT_EQ(f.shown(cueTable()), "Cue 5 12");
    // The count is taken after the first drawing of "Cue 5 12". The queue is drained before the
    // count is compared, or a layer still waiting there would be missed.
    const auto layers = f.host->sink->count();
    EXPECT_EQ(f.shown(cueTable()), "Cue 5 12");
    test::drainWidgetQueue();
    EXPECT_EQ(f.host->sink->count(), layers) << "the same text draws nothing new";
    // Both tokens resolve to nothing, which leaves "Cue " and the space that stood between them,
    // hence two spaces at the end.
    EXPECT_EQ(f.shown(OSCVariableTable{}), "Cue  ") << "what is missing is empty";
    // cueTable() has two address parts for "%1", so a third does not exist and the whole result is
    // empty. The new pattern reaches the handler through reconfigure().
    f.widget->setVariablePattern("%1@3");
    f.reconfigure();
    EXPECT_EQ(f.shown(cueTable()), " ") << "an empty result is one space";
}

// Nothing ever feeds a pattern without tokens: it keeps what the condition left.
TEST(CustomOSCWidgetHandler, ALiteralPatternKeepsTheWaitingTextOrThePlaceholder) {
    struct Case {
        const char* what;
        Condition first;
    };
    // One condition lets data through and two do not, so both starting texts, the waiting text and
    // the placeholder, are covered.
    const Case cases[] = {
        {"listening", Condition::available(ConnectionStatus::listening())},
        {"disabled", Condition::available(ConnectionStatus::disabled())},
        {"unassigned", Condition::unassigned()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.first);
        f.widget->setVariablePattern("Stage left");
        f.make();
        const QString shown = f.text();
        EXPECT_NE(shown, "Stage left");
        if (c.first.letsDataThrough()) {
            EXPECT_EQ(shown, localized("WIDGET_COMMON_WAITING_WARNING"));
        }
        // The connection becomes usable in two steps. A refresh alone leaves the old text
        // standing, even a placeholder; the reconfiguration then builds the text anew under the
        // connected condition, which gives the waiting text.
        f.host->condition = Condition::available(ConnectionStatus::connected());
        f.refresh();
        EXPECT_EQ(f.text(), shown) << "a usable condition does not rebuild the text";
        f.reconfigure();
        EXPECT_EQ(f.text(), localized("WIDGET_COMMON_WAITING_WARNING"));
    }
}

} // namespace
} // namespace custom_osc_widget_test
} // namespace kestrin
