// The PRG cue and elapsed widgets: their templates and subtitles, stored
// forms and the oldest overlay form, and their handlers' texts from the cues
// the connection hands them.
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/prg/widgets/PRGCueWidget.h"
#include "families/prg/widgets/PRGCueWidgetHandler.h"
#include "families/prg/widgets/PRGElapsedWidget.h"
#include "families/prg/widgets/PRGElapsedWidgetHandler.h"

#include <gtest/gtest.h>

namespace kestrin::prg_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using CueStyle = PRGCueWidget::Style;
using ElapsedStyle = PRGElapsedWidget::Style;
using Condition = WidgetHandlerConnectionCondition;

QString L(const char* key) { return localized(key); }

PRGCueProvider cue(const char* number, const char* label, std::optional<bool> holdToRun = std::nullopt,
                   PRGTime received = {}) {
    return {QString::fromUtf8(number), received, QString::fromUtf8(label), holdToRun};
}

using CueFixture = TextHandlerFixture<PRGCueWidget, PRGCueWidgetHandler>;
using ElapsedFixture = TextHandlerFixture<PRGElapsedWidget, PRGElapsedWidgetHandler>;

TEST(PRGCueWidget, PresetsTakeTheSharedTitlesInTheTemplateAndThePRGLabelsInTheSubtitle) {
    CueFixture f;
    const QString C = L("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE");
    const QString Q = L("WIDGET_EOS_COMPONENT_FULL_Q_TITLE");
    const QString H = L("WIDGET_PRG_COMPONENT_FULL_HTR_TITLE");
    const QString cueTitle = L("WIDGET_PRG_COMPONENT_FULL_CUE_TITLE");
    const QString qTitle = L("WIDGET_PRG_COMPONENT_FULL_Q_TITLE");
    const QString number = L("WIDGET_PRG_COMPONENT_FULL_CUE_NUMBER");
    const QString label = L("WIDGET_PRG_COMPONENT_FULL_CUE_LABEL");
    const QString on = L("CONNECTION_PRG_HTR_ENABLED_LABEL");
    struct Case {
        CueStyle style;
        QString formatter;
        QString subtitle;
        QString shown; // for cue 12.5 "Go", hold to run on
    };
    const Case cases[] = {
        {CueStyle::cueNumber, C + " %04", cueTitle + " " + number, C + " 12.5"},
        {CueStyle::qNumber, Q + "%04", qTitle + number, Q + "12.5"},
        {CueStyle::cueNumberLabel, C + " %04 %05", cueTitle + " " + number + " " + label, C + " 12.5 Go"},
        {CueStyle::qNumberLabel, Q + "%04 %05", qTitle + number + " " + label, Q + "12.5 Go"},
        {CueStyle::htrStatus, H + ": %07", H + ": " + L("WIDGET_PRG_COMPONENT_FULL_HTR"), H + ": " + on},
        {CueStyle::label, "%05", label, "Go"},
    };
    f.make();
    for (const auto& c : cases) {
        f.widget->setStyle(c.style);
        EXPECT_EQ(f.widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(f.widget->common().listSubtitle(), c.subtitle) << int(c.style);
        f.reconfigure();
        EXPECT_EQ(f.shown(cue("12.5", "Go", true)), c.shown) << int(c.style);
    }
    // The new widget's pieces, shown as a custom style; its subtitle is their brief labels.
    f.widget->setStyle(CueStyle::custom);
    EXPECT_EQ(f.widget->makeFormatterText(), L("WIDGET_PRG_COMPONENT_FULL_CUE_TITLE") + " %04 %05");
    EXPECT_EQ(f.widget->common().listSubtitle(),
              L("WIDGET_PRG_COMPONENT_BRIEF_CUE_TITLE") + L("COMMON_COMPONENT_BRIEF_SPACE") +
                  L("WIDGET_PRG_COMPONENT_BRIEF_CUE_NUMBER") + L("COMMON_COMPONENT_BRIEF_SPACE") +
                  L("WIDGET_PRG_COMPONENT_BRIEF_CUE_LABEL"));
}

TEST(PRGCueWidgetHandler, FillsEachPieceOnceAndDrawsOnlyAChangedText) {
    CueFixture f;
    setCustomPiecesOf(*f.widget, {6, 104, 7});
    f.widget->setStyle(CueStyle::custom);
    f.widget->setCustomLabel(QStringLiteral("%05"));
    f.make();
    EXPECT_EQ(f.text(), widgetWaitingText());
    // The custom label is never scanned again; hold to run unknown, off and on.
    EXPECT_EQ(f.shown(cue("1", "Go")), "%05 " + L("CONNECTION_PRG_HTR_UNKNOWN_LABEL"));
    EXPECT_EQ(f.shown(cue("1", "Go", false)), "%05 " + L("CONNECTION_PRG_HTR_DISABLED_LABEL"));
    const auto drawn = f.host->sink->count();
    f.shown(cue("1", "Go", false));
    f.shown(cue("2", "Other", false)); // neither piece shows the number or the label
    EXPECT_EQ(f.host->sink->count(), drawn);
    EXPECT_EQ(f.shown(cue("2", "Other", true)), "%05 " + L("CONNECTION_PRG_HTR_ENABLED_LABEL"));
    EXPECT_EQ(f.host->sink->count(), drawn + 1);

    // An empty label alone shows one blank.
    f.widget->setStyle(CueStyle::label);
    f.reconfigure();
    EXPECT_EQ(f.shown(cue("3", "")), " ");
}

TEST(PRGCueWidgetHandler, ShowsThePlaceholderWhileTheConnectionLetsNoCueThrough) {
    CueFixture unassigned(Condition::unassigned());
    unassigned.make();
    EXPECT_EQ(unassigned.shown(cue("1", "Go")), Condition::unassigned().placeholderText());
    const auto disabled = Condition::available(ConnectionStatus::disabled());
    CueFixture off(disabled);
    off.make();
    EXPECT_EQ(off.text(), disabled.placeholderText());
    EXPECT_EQ(off.shown(cue("1", "Go")), disabled.placeholderText());
}

TEST(PRGCueWidget, TheStoredFormFallsBackOnUnknownNumbersAndNeedsItsKeys) {
    auto widget = PRGCueWidget::make(true, QPointF(12, 34), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    auto json = widget->encode();
    for (const char* key : {"textFont", "textBold", "textItalic", "textUnderline", "style", "customLabel"})
        EXPECT_TRUE(json.contains(key)) << key;
    for (const char* key : {"font", "bold", "row", "column"}) EXPECT_FALSE(json.contains(key)) << key;
    EXPECT_EQ(PRGCueWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    struct Case {
        const char* key;
        nlohmann::ordered_json value;
        const char* expectedKey;
        nlohmann::ordered_json expected;
    };
    const Case cases[] = {
        {"style", 7, "style", 1},
        {"style", 9999, "style", 9999},
        {"textFont", 0, "textFont", 1},
        {"textFont", 7, "textFont", 1},
        {"textBackgroundStyle", 1, "textBackgroundStyle", 1},
        {"textBackgroundStyle", 4, "textBackgroundStyle", 1},
        {"styleCustomStyleComponents", {4, 99, 104, 5}, "styleCustomStyleComponents", {4, 104, 5}},
    };
    for (const auto& c : cases) {
        auto changed = json;
        changed[c.key] = c.value;
        EXPECT_EQ(PRGCueWidget::decode(changed, {}, std::nullopt)->encode().at(c.expectedKey), c.expected)
            << c.key << " " << c.value.dump();
    }
    json.erase("customLabel");
    EXPECT_THROW(PRGCueWidget::decode(json, {}, std::nullopt), StoredValueError);
}

TEST(PRGCueWidget, AnAutomationCueWidgetOfTheOldestFormKeepsWhatItsPiecesMeant) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::autoCue;
    legacy.id = QUuid::createUuid();
    legacy.style = LegacyWidgetStyle::custom;
    // Legacy: cue title, space, cue number, playback number, hyphen, cue
    // label, state, custom label, hold-to-run title, hold to run.
    legacy.customStyleComponents = {2, 104, 5, 4, 101, 6, 7, 8, 9, 10};
    legacy.autoCue = LegacyAutoCueWidget{LegacyAutoCueWidget::ObservePlaybacks::all, QString(), QStringLiteral("Deck")};
    const auto widget = PRGCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->style(), CueStyle::custom);
    EXPECT_EQ(widget->customLabel(), QStringLiteral("Deck"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"),
              nlohmann::ordered_json::array({1, 104, 4, 101, 5, 6, 3, 7}));

    const std::pair<LegacyWidgetStyle, CueStyle> styles[] = {
        {LegacyWidgetStyle::styleA, CueStyle::cueNumber},   {LegacyWidgetStyle::styleB, CueStyle::qNumber},
        {LegacyWidgetStyle::styleC, CueStyle::cueNumberLabel}, {LegacyWidgetStyle::styleD, CueStyle::qNumberLabel},
        {LegacyWidgetStyle::styleE, CueStyle::cueNumber},   {LegacyWidgetStyle::styleI, CueStyle::label},
        {LegacyWidgetStyle::styleL, CueStyle::htrStatus},   {LegacyWidgetStyle::demo, CueStyle::cueNumber},
    };
    legacy.autoCue.reset();
    for (const auto& [from, to] : styles) {
        legacy.style = from;
        const auto converted = PRGCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
        EXPECT_EQ(converted->style(), to) << int(from);
        EXPECT_EQ(converted->customLabel(), QString());
    }
}

TEST(PRGElapsedWidget, ThePreviousModeSwapsTitlesAndTheStoredFormReadsBack) {
    auto widget = PRGElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %02");
    widget->setStyle(ElapsedStyle::elapsedhhmmssff);
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %06");
    EXPECT_EQ(widget->common().listSubtitle(), elapsed + ": " + L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 103, 104, 2}));
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), previous + ": %06");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({51, 103, 104, 2}));
    widget->setPrevious(false);
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 103, 104, 2}));

    auto json = widget->encode();
    json["style"] = 7;
    json["previous"] = true;
    const auto back = PRGElapsedWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(back->style(), ElapsedStyle::elapsedssff);
    EXPECT_TRUE(back->previous());
    json.erase("previous");
    EXPECT_THROW(PRGElapsedWidget::decode(json, {}, std::nullopt), StoredValueError);
}

struct ElapsedClock : ElapsedFixture {
    PRGTime now{100s};
    explicit ElapsedClock(bool previous) {
        widget->setPrevious(previous);
        make();
        handler->setClock([this] { return now; });
    }
    QString tick() {
        onQueue([&] { handler->tick(std::chrono::system_clock::now()); });
        return text();
    }
    void arrive(PRGTime received) {
        onQueue([&] { handler->update(cue("1", "Go", std::nullopt, received)); });
    }
};

TEST(PRGElapsedWidgetHandler, CountsFromTheArrivalOfTheCurrentCue) {
    ElapsedClock f(false);
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    EXPECT_EQ(f.tick(), PRGElapsedWidgetHandler::noActiveWarning());
    f.arrive(PRGTime{90s});
    f.now = PRGTime{90s} + 3725500ms;
    EXPECT_EQ(f.tick(), title + "3725.50");
    // A repeat of the same cue keeps its start; a new one measures the one before.
    f.arrive(PRGTime{90s});
    EXPECT_FALSE(f.handler->previousTime());
    f.arrive(PRGTime{102500ms});
    EXPECT_EQ(f.handler->previousTime(), 12.5);
    f.now = PRGTime{102500ms} + 59999ms;
    EXPECT_EQ(f.tick(), title + "59.99");
}

TEST(PRGElapsedWidgetHandler, PreviousModeShowsTheCueBeforeAndANewHandlerLearnsItFromTheConnection) {
    ElapsedClock f(true);
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    EXPECT_EQ(f.tick(), widgetWaitingText());
    f.arrive(PRGTime{10s});
    EXPECT_EQ(f.text(), PRGElapsedWidgetHandler::noPreviousWarning());
    f.arrive(PRGTime{22500ms});
    EXPECT_EQ(f.text(), title + "12.50");
    const auto drawn = f.host->sink->count();
    f.arrive(PRGTime{22500ms});
    EXPECT_EQ(f.host->sink->count(), drawn);
    // A reconfiguration keeps the memory and waits for the next cue.
    f.widget->setStyle(ElapsedStyle::elapsedmmssff);
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.arrive(PRGTime{22500ms});
    EXPECT_EQ(f.text(), title + "00:12.50");

    ElapsedClock fresh(true);
    fresh.onQueue([&] { fresh.handler->setElapsed(PRGTime{40s}, 35.0); });
    fresh.arrive(PRGTime{40s});
    EXPECT_EQ(fresh.text(), title + "35.00");
}

TEST(PRGElapsedWidgetHandler, ACueBeforeTheConnectionWasLookedUpMeetsThePlaceholderUntilTheNext) {
    ElapsedFixture f;
    f.widget->setPrevious(true);
    f.handler = std::dynamic_pointer_cast<PRGElapsedWidgetHandler>(
        f.widget->makeHandler(f.widget->data(), Resolution(1920, 1080), f.host));
    ASSERT_TRUE(f.handler);
    f.host->sink->setCompositionHandlerOffsets({{f.widget->id(), 0}}, false);
    f.onQueue([&] {
        f.handler->setElapsed(PRGTime{10s}, 4.0);
        f.handler->update(cue("1", "Go", std::nullopt, PRGTime{10s}));
    });
    EXPECT_EQ(f.text(), WidgetHandlerConnectionCondition::unassigned().placeholderText());
    // The look-up alone brings nothing back; the connection's refresh delivers the cue again.
    f.refresh();
    EXPECT_EQ(f.text(), WidgetHandlerConnectionCondition::unassigned().placeholderText());
    f.onQueue([&] { f.handler->update(cue("1", "Go", std::nullopt, PRGTime{10s})); });
    EXPECT_EQ(f.text(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 04.00");
    // A reconfiguration shows the waiting text until the next cue, as always.
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
}

} // namespace

} // namespace kestrin::prg_widgets_test
