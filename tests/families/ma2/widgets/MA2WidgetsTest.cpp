// The grandMA2 cue and elapsed widgets: their templates, stored forms and the
// oldest overlay form, and their handlers' texts from the cues the
// connection pushes, tables of cues and times included.
#include "models/layout/TextHandlerFixture.h"

#include "families/ma2/widgets/MA2CueWidget.h"
#include "families/ma2/widgets/MA2CueWidgetHandler.h"
#include "families/ma2/widgets/MA2ElapsedWidget.h"
#include "families/ma2/widgets/MA2ElapsedWidgetHandler.h"
#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace kestrin::ma2_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using CueStyle = MA2CueWidget::Style;
using ElapsedStyle = MA2ElapsedWidget::Style;
using Condition = WidgetHandlerConnectionCondition;
using O = WidgetMA2ObserveExecutors;
using Time = std::chrono::steady_clock::time_point;

QString L(const char* key) { return localized(key); }

TEST(MA2CueWidget, PresetTemplatesAndSubtitlesFollowTheirPieces) {
    auto widget = MA2CueWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString number = L("WIDGET_MA2_COMPONENT_FULL_CUE_NUMBER");
    const QString executor = L("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_NUMBER");
    const QString page = L("WIDGET_MA2_COMPONENT_FULL_PAGE_NUMBER");
    const QString command = L("WIDGET_MA2_COMPONENT_FULL_COMMAND");
    // A new widget shows executor.page command cue.
    EXPECT_EQ(widget->style(), CueStyle::execDotPageCommandNumber);
    EXPECT_EQ(widget->makeFormatterText(), "%05.%07 %09 %03");
    struct Case {
        CueStyle style;
        QString formatter;
        QString subtitle;
    };
    const Case cases[] = {
        {CueStyle::cueNumber, L("WIDGET_MA2_COMPONENT_FULL_CUE_TITLE") + " %03",
         L("WIDGET_MA2_COMPONENT_FULL_CUE_TITLE") + " " + number},
        {CueStyle::qNumber, L("WIDGET_MA2_COMPONENT_FULL_Q_TITLE") + "%03", L("WIDGET_MA2_COMPONENT_FULL_Q_TITLE") + number},
        {CueStyle::execPageNumber, "%05 %07 %03", executor + " " + page + " " + number},
        {CueStyle::execDotPageNumber, "%05.%07 %03", executor + "." + page + " " + number},
        {CueStyle::execPageCommandNumber, "%05 %07 %09 %03", executor + " " + page + " " + command + " " + number},
    };
    for (const auto& c : cases) {
        widget->setStyle(c.style);
        EXPECT_EQ(widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(widget->common().listSubtitle(), c.subtitle) << int(c.style);
    }
    // The default custom pieces give the default style's template.
    widget->setStyle(CueStyle::custom);
    EXPECT_EQ(widget->makeFormatterText(), "%05.%07 %09 %03");
}

TEST(MA2CueWidget, TheStoredFormReadsBackAndRefusesUnknownObservations) {
    auto widget = MA2CueWidget::make(true, QPointF(12, 34), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    widget->setObserveExecutors(O::executorPage);
    widget->setExecutor(-4);
    widget->setPage(20000);
    auto json = widget->encode();
    EXPECT_EQ(json.at("observeExecutors"), 3);
    EXPECT_EQ(json.at("executor"), -4);
    EXPECT_EQ(json.at("page"), 20000);
    EXPECT_EQ(MA2CueWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    for (const int style : {0, 7, 10000}) {
        json["style"] = style;
        EXPECT_EQ(MA2CueWidget::decode(json, {}, std::nullopt)->style(), CueStyle::execDotPageCommandNumber);
    }
    json["style"] = 9999;
    EXPECT_EQ(MA2CueWidget::decode(json, {}, std::nullopt)->style(), CueStyle::custom);
    for (const char* key : {"observeExecutors", "executor", "page"}) {
        auto refused = json;
        refused.erase(key);
        EXPECT_THROW(MA2CueWidget::decode(refused, {}, std::nullopt), StoredValueError) << key;
    }
    for (const auto& bad : {nlohmann::ordered_json(0), nlohmann::ordered_json(4), nlohmann::ordered_json("1")}) {
        auto refused = json;
        refused["observeExecutors"] = bad;
        EXPECT_THROW(MA2CueWidget::decode(refused, {}, std::nullopt), StoredValueError) << bad.dump();
    }
}

TEST(MA2CueWidget, AGrandMA2WidgetOfTheOldestFormBecomesOne) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::ma2;
    legacy.id = QUuid::createUuid();
    legacy.style = LegacyWidgetStyle::styleF;
    legacy.customStyleComponents = {5, 102, 7};
    legacy.ma2 = LegacyMA2Widget{QStringLiteral("Stage"), LegacyMA2Widget::ObserveExecutors::executorPage, 3, 2};
    const auto widget = MA2CueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->style(), CueStyle::execDotPageCommandNumber);
    EXPECT_EQ(widget->customLabel(), QStringLiteral("Stage"));
    EXPECT_EQ(widget->observeExecutors(), O::executorPage);
    EXPECT_EQ(widget->executor(), 3);
    EXPECT_EQ(widget->page(), 2);
    widget->setStyle(CueStyle::custom);
    EXPECT_EQ(widget->makeFormatterText(), "%05.%07");

    legacy.style = LegacyWidgetStyle::demo;
    legacy.ma2.reset();
    const auto plain = MA2CueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    EXPECT_EQ(plain->style(), CueStyle::cueNumber);
    EXPECT_EQ(plain->observeExecutors(), O::all);
}

TEST(MA2ElapsedWidget, ThePreviousModeSwapsTitlesAndTheStoredFormReadsBack) {
    auto widget = MA2ElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString E = L("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_TITLE");
    const QString P = L("WIDGET_MA2_COMPONENT_FULL_PAGE_TITLE");
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), E + " %04." + P + " %05 " + elapsed + ": %06");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({3, 103, 104, 6}));
    widget->setStyle(ElapsedStyle::execPageElapsedmmssff);
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), E + " %04 " + P + " %05 " + previous + ": %08");
    EXPECT_EQ(widget->common().listSubtitle(), E + " " + L("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_NUMBER") + " " + P +
                                                   " " + L("WIDGET_MA2_COMPONENT_FULL_PAGE_NUMBER") + " " + previous +
                                                   ": " + L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({53, 103, 104, 6}));
    widget->setPrevious(false);
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({3, 103, 104, 6}));

    auto json = widget->encode();
    json["style"] = 7;
    json["styleCustomStyleComponents"] = nlohmann::ordered_json::array({3, 12, 53, 999, 105});
    const auto back = MA2ElapsedWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(back->style(), ElapsedStyle::execDotPageElapsedssff);
    EXPECT_EQ(back->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({3, 53, 105}));
    for (const char* key : {"previous", "executor", "page", "observeExecutors"}) {
        auto refused = json;
        refused.erase(key);
        EXPECT_THROW(MA2ElapsedWidget::decode(refused, {}, std::nullopt), StoredValueError) << key;
    }
}

using CueFixture = TextHandlerFixture<MA2CueWidget, MA2CueWidgetHandler>;
using ElapsedFixture = TextHandlerFixture<MA2ElapsedWidget, MA2ElapsedWidgetHandler>;

MA2Cue cue(const char* number, MSCCommand command = MSCCommand::go, Time since = {},
           std::optional<MIDITimecode> timedGo = std::nullopt) {
    return {QString::fromUtf8(number), std::chrono::system_clock::now(), since, command, timedGo};
}

TEST(MA2CueWidgetHandler, FillsTheTemplateFromTheCueAndItsExecutor) {
    MIDITimecode fiveSeconds;
    fiveSeconds.s = 5;
    fiveSeconds.f = 12;
    MIDITimecode corrected = fiveSeconds;
    corrected.h = 1;
    corrected.errorCorrected = true;
    const QString master = L("WIDGET_MA2_EXECUTOR_MASTER_LABEL");
    struct Case {
        const char* what;
        const char* custom; // the custom template's pieces as a template text
        MA2Cue cue;
        std::optional<MA2Executor> executor;
        QString shown;
    };
    const Case cases[] = {
        {"executor 3 page 1", nullptr, cue("5"), MA2Executor{1, 3}, QStringLiteral("3.1 GO 5")},
        {"the main executor", nullptr, cue("5"), std::nullopt, master + ". GO 5"},
        {"a stop", nullptr, cue("12.5", MSCCommand::stop), MA2Executor{-2, 40}, QStringLiteral("40.-2 STOP 12.5")},
        {"a timed go", "%11", cue("7", MSCCommand::timedGo, {}, fiveSeconds), std::nullopt,
         QStringLiteral("00:00:05.12")},
        {"an error-corrected time", "%11", cue("7", MSCCommand::timedGo, {}, corrected), std::nullopt,
         QStringLiteral("*01:00:05.12")},
        {"no time", "%11", cue("7"), std::nullopt, QStringLiteral(" ")},
        {"unknown numbers stay", "%01%99 %03", cue("8"), std::nullopt, QStringLiteral("%01%99 8")},
        {"the custom label is not expanded again", "%12", cue("8"), std::nullopt, QStringLiteral("%03")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CueFixture f;
        f.widget->setCustomLabel(QStringLiteral("%03"));
        f.make();
        EXPECT_EQ(f.text(), widgetWaitingText());
        if (c.custom) {
            const WidgetTextTemplate compiled(QString::fromUtf8(c.custom), filledTokens(ma2CueCustomComponents()));
            const MA2CuePush push{c.cue, c.executor};
            const auto filled = compiled.fillWith([&](int n) { return f.handler->componentValue(n, push); });
            EXPECT_EQ(WidgetHandlerTextFormatter::shown(filled), c.shown);
            continue;
        }
        f.onQueue([&] { f.handler->update(c.cue, c.executor); });
        EXPECT_EQ(f.text(), c.shown);
    }
}

TEST(MA2CueWidgetHandler, RendersOnChangeOnlyAndWaitsForTheNextCueAfterAReconfiguration) {
    CueFixture f;
    f.make();
    const auto layers = [&] { return f.host->sink->count(); };
    const auto before = layers();
    f.onQueue([&] {
        f.handler->update(cue("5"), MA2Executor{1, 3});
        f.handler->update(cue("5"), MA2Executor{1, 3});
    });
    drainWidgetQueue();
    EXPECT_EQ(layers(), before + 1) << "the same cue twice renders once";
    // An edit mid-show waits for the console: the old cue may not be the new executor's.
    f.widget->setStyle(CueStyle::cueNumber);
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("6"), MA2Executor{1, 3}); });
    EXPECT_EQ(f.text(), L("WIDGET_MA2_COMPONENT_FULL_CUE_TITLE") + " 6");

    CueFixture unassigned(Condition::unassigned());
    unassigned.make();
    unassigned.onQueue([&] { unassigned.handler->update(cue("5"), std::nullopt); });
    EXPECT_EQ(unassigned.text(), Condition::unassigned().placeholderText());
    CueFixture disabled(Condition::available(ConnectionStatus::disabled()));
    disabled.make();
    disabled.onQueue([&] { disabled.handler->update(cue("5"), std::nullopt); });
    EXPECT_EQ(disabled.text(), Condition::available(ConnectionStatus::disabled()).placeholderText());
}

TEST(MA2ElapsedWidgetHandler, TheTimeFormatsCutTheirParts) {
    ElapsedFixture f;
    f.make();
    struct Case {
        const char* tokens;
        double seconds;
        const char* shown;
    };
    const Case cases[] = {
        {"%06", 3725.5, "3725.50"}, {"%07", 3725.5, "62:05"},  {"%08", 3725.5, "62:05.50"},
        {"%09", 3725.5, "01:02:05"}, {"%10", 3725.5, "01:02:05.50"}, {"%06", 0.994, "00.99"},
    };
    for (const auto& c : cases) {
        const WidgetTextTemplate compiled(QString::fromUtf8(c.tokens), ElapsedTemplateFamily::ma2().tokens());
        EXPECT_EQ(ElapsedTemplateFamily::ma2().fill(compiled, c.seconds, QString(), {}), QString::fromUtf8(c.shown))
            << c.tokens;
    }
    // The main executor shows its label and no page.
    const auto text = f.handler->fillTemplate(std::nullopt, 1.0);
    EXPECT_NE(text.indexOf(L("WIDGET_MA2_EXECUTOR_MASTER_LABEL")), -1);
}

TEST(MA2ElapsedWidgetHandler, CountsFromGoAndTimedGoAndStopsAtGoOff) {
    ElapsedFixture f;
    f.widget->setStyle(ElapsedStyle::execPageElapsedssff);
    f.make();
    const Time zero{};
    Time now = zero + 100s;
    f.handler->setClock([&] { return now; });
    const QString E = L("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_TITLE");
    const QString P = L("WIDGET_MA2_COMPONENT_FULL_PAGE_TITLE");
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const auto tick = [&] {
        f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
        return f.text();
    };
    EXPECT_EQ(tick(), MA2ElapsedWidgetHandler::noActiveWarning());
    struct Step {
        MSCCommand command;
        std::chrono::milliseconds since;
        std::chrono::milliseconds now;
        QString shown;
    };
    const Step steps[] = {
        {MSCCommand::go, 24600ms, 100000ms, E + " 4 " + P + " 1 " + elapsed + "75.40"},
        // Stop and resume leave the clock running.
        {MSCCommand::stop, 90000ms, 100999ms, E + " 4 " + P + " 1 " + elapsed + "76.39"},
        {MSCCommand::resume, 95000ms, 101000ms, E + " 4 " + P + " 1 " + elapsed + "76.40"},
        {MSCCommand::timedGo, 101000ms, 102000ms, E + " 4 " + P + " 1 " + elapsed + "01.00"},
        {MSCCommand::goOff, 103000ms, 104000ms, MA2ElapsedWidgetHandler::noActiveWarning()},
    };
    for (const auto& s : steps) {
        f.onQueue([&] { f.handler->update(cue("1", s.command, zero + s.since), MA2Executor{1, 4}); });
        now = zero + s.now;
        EXPECT_EQ(tick(), s.shown) << int(s.command);
    }
    // The go off ended the timed go, measured when it was handled.
    EXPECT_DOUBLE_EQ(*f.handler->history().previousTime, 1.0);
}

TEST(MA2ElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRanAndOnWhichExecutor) {
    ElapsedFixture f;
    f.widget->setPrevious(true);
    f.widget->setStyle(ElapsedStyle::execDotPageElapsedssff);
    f.make();
    const Time zero{};
    const QString shown = L("WIDGET_MA2_COMPONENT_FULL_EXECUTOR_TITLE") + " %1." +
                          L("WIDGET_MA2_COMPONENT_FULL_PAGE_TITLE") + " %2 " +
                          L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %3";
    f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("1", MSCCommand::go, zero + 10s), MA2Executor{1, 3}); });
    EXPECT_EQ(f.text(), MA2ElapsedWidgetHandler::noPreviousWarning());
    // The same go again (same arrival) changes nothing.
    f.onQueue([&] { f.handler->update(cue("1", MSCCommand::go, zero + 10s), MA2Executor{1, 3}); });
    EXPECT_FALSE(f.handler->history().previousTime);
    f.onQueue([&] { f.handler->update(cue("2", MSCCommand::go, zero + 75450ms), MA2Executor{1, 4}); });
    EXPECT_EQ(f.text(), shown.arg("3", "1", "65.45"));
    f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(f.text(), shown.arg("3", "1", "65.45")) << "ticks never change the previous text";
    // A reconfiguration keeps the cues but waits for the next cue change to show them.
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("3", MSCCommand::go, zero + 80450ms), MA2Executor{2, 5}); });
    EXPECT_EQ(f.text(), shown.arg("4", "1", "05.00"));

    // A new handler takes its state from the connection's refresh, drawn at the next go.
    ElapsedFixture fresh;
    fresh.widget->setPrevious(true);
    fresh.make();
    fresh.onQueue([&] {
        fresh.handler->setElapsedState({O::all, std::nullopt, zero + 40s, std::nullopt, 35.0, std::nullopt});
    });
    EXPECT_EQ(fresh.text(), widgetWaitingText());
    EXPECT_DOUBLE_EQ(*fresh.handler->history().previousTime, 35.0);
    fresh.onQueue([&] { fresh.handler->update(cue("4", MSCCommand::go, zero + 50s), MA2Executor{1, 2}); });
    EXPECT_EQ(fresh.text(), shown.arg(L("WIDGET_MA2_EXECUTOR_MASTER_LABEL"), "", "10.00"));
}

} // namespace

} // namespace kestrin::ma2_widgets_test
