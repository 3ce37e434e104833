// The ShowMotion cue and elapsed widgets: their templates and subtitles,
// stored forms and the oldest overlay form, and their handlers' texts from
// the cues the connection hands them.
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "families/showmotion/widgets/ShowMotionCueWidget.h"
#include "families/showmotion/widgets/ShowMotionCueWidgetHandler.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidget.h"
#include "families/showmotion/widgets/ShowMotionElapsedWidgetHandler.h"

#include <gtest/gtest.h>

namespace kestrin::show_motion_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using CueStyle = ShowMotionCueWidget::Style;
using ElapsedStyle = ShowMotionElapsedWidget::Style;
using State = ShowMotionPlayback::State;

QString L(const char* key) { return localized(key); }

ShowMotionCue cue(const char* number, State state, ShowMotionTime received = {}, const char* label = "Fly in") {
    return {QString::fromUtf8(number), received, QString::fromUtf8(label), state};
}

using CueFixture = TextHandlerFixture<ShowMotionCueWidget, ShowMotionCueWidgetHandler>;
using ElapsedFixture = TextHandlerFixture<ShowMotionElapsedWidget, ShowMotionElapsedWidgetHandler>;

TEST(ShowMotionCueWidget, PresetsPutTheStateBeforeTheLabel) {
    CueFixture f;
    const QString C = L("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE");
    const QString Q = L("WIDGET_EOS_COMPONENT_FULL_Q_TITLE");
    const QString cueTitle = L("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_TITLE");
    const QString qTitle = L("WIDGET_SHOW_MOTION_COMPONENT_FULL_Q_TITLE");
    const QString number = L("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_NUMBER");
    const QString label = L("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_LABEL");
    const QString state = L("WIDGET_SHOW_MOTION_COMPONENT_FULL_CUE_STATE");
    const QString running = L("WIDGET_SHOW_MOTION_CUE_STATE_RUNNING_LABEL");
    struct Case {
        CueStyle style;
        QString formatter;
        QString subtitle;
        QString shown; // for cue 12.5 "Fly in", running
    };
    const Case cases[] = {
        {CueStyle::cueNumber, C + " %03", cueTitle + " " + number, C + " 12.5"},
        {CueStyle::qNumber, Q + "%03", qTitle + number, Q + "12.5"},
        {CueStyle::cueNumberLabel, C + " %03 %04", cueTitle + " " + number + " " + label, C + " 12.5 Fly in"},
        {CueStyle::qNumberLabel, Q + "%03 %04", qTitle + number + " " + label, Q + "12.5 Fly in"},
        {CueStyle::cueNumberStateLabel, C + " %03 %05 %04", cueTitle + " " + number + " " + state + " " + label,
         C + " 12.5 " + running + " Fly in"},
        {CueStyle::qNumberStateLabel, Q + "%03 %05 %04", qTitle + number + " " + state + " " + label,
         Q + "12.5 " + running + " Fly in"},
        {CueStyle::label, "%04", label, "Fly in"},
        {CueStyle::state, "%05", state, running},
    };
    f.make();
    for (const auto& c : cases) {
        f.widget->setStyle(c.style);
        EXPECT_EQ(f.widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(f.widget->common().listSubtitle(), c.subtitle) << int(c.style);
        f.reconfigure();
        EXPECT_EQ(f.shown(cue("12.5", State::running)), c.shown) << int(c.style);
    }
    EXPECT_EQ(ShowMotionCueWidget::allStyles().size(), 9u);
    EXPECT_EQ(ShowMotionCueWidget::allStyles().back(), CueStyle::custom);
}

TEST(ShowMotionCueWidgetHandler, DrawsOnlyAChangedTextAndNeverRescansWhatItFills) {
    CueFixture f;
    f.widget->setStyle(CueStyle::label);
    f.make();
    EXPECT_EQ(f.shown(cue("1", State::running, {}, "")), " ");
    EXPECT_EQ(f.shown(cue("1", State::running)), "Fly in");
    const auto drawn = f.host->sink->count();
    f.shown(cue("1", State::completed)); // the label style does not show the state
    EXPECT_EQ(f.host->sink->count(), drawn);

    setCustomPiecesOf(*f.widget, {6, 105, 4});
    f.widget->setStyle(CueStyle::custom);
    f.widget->setCustomLabel(QStringLiteral("%04"));
    f.reconfigure();
    EXPECT_EQ(f.shown(cue("1", State::running, {}, "%06")), "%04/%06");
}

TEST(ShowMotionCueWidget, TheStoredFormAndTheOldestFormReadBack) {
    auto widget = ShowMotionCueWidget::make(true, QPointF(1, 2), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    auto json = widget->encode();
    EXPECT_EQ(json.at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 104, 3, 104, 4}));
    EXPECT_EQ(ShowMotionCueWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());
    json["style"] = 42;
    json["textBackgroundStyle"] = 0;
    json["styleCustomStyleComponents"] = {3, 7, 104, 4};
    auto back = ShowMotionCueWidget::decode(json, {}, std::nullopt)->encode();
    EXPECT_EQ(back.at("style"), 1);
    EXPECT_EQ(back.at("textBackgroundStyle"), 1);
    EXPECT_EQ(back.at("styleCustomStyleComponents"), nlohmann::ordered_json::array({3, 104, 4}));

    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::autoCue;
    legacy.id = QUuid::createUuid();
    legacy.style = LegacyWidgetStyle::styleJ;
    // Legacy: playback title, cue title, cue number, state, custom label,
    // hold to run, period, cue label.
    legacy.customStyleComponents = {1, 2, 5, 7, 8, 10, 102, 6};
    const auto converted = ShowMotionCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->style(), CueStyle::state);
    EXPECT_EQ(converted->customLabel(), QString());
    EXPECT_EQ(converted->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 3, 5, 6, 102, 4}));
    legacy.style = LegacyWidgetStyle::styleE;
    EXPECT_EQ(ShowMotionCueWidget::legacy(legacy, ResolutionPreset::hd1080p)->style(), CueStyle::cueNumberStateLabel);
    legacy.style = LegacyWidgetStyle::styleL;
    EXPECT_EQ(ShowMotionCueWidget::legacy(legacy, ResolutionPreset::hd1080p)->style(), CueStyle::cueNumber);
}

struct ElapsedClock : ElapsedFixture {
    ShowMotionTime now{100s};
    explicit ElapsedClock(bool previous) {
        widget->setPrevious(previous);
        make();
        handler->setClock([this] { return now; });
    }
    QString tick() {
        onQueue([&] { handler->tick(std::chrono::system_clock::now()); });
        return text();
    }
    void report(State state, ShowMotionTime received) {
        onQueue([&] { handler->updateElapsed(cue("1", state, received)); });
    }
};

TEST(ShowMotionElapsedWidgetHandler, OnlyARunningOrCompletedCueMovesTheClock) {
    ElapsedClock f(false);
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    EXPECT_EQ(f.tick(), ShowMotionElapsedWidgetHandler::noActiveWarning());
    f.report(State::loaded, ShowMotionTime{95s});
    f.report(State::systemFault, ShowMotionTime{96s});
    EXPECT_FALSE(f.handler->lastCue());
    EXPECT_EQ(f.tick(), ShowMotionElapsedWidgetHandler::noActiveWarning());
    f.report(State::running, ShowMotionTime{90s});
    f.report(State::completed, ShowMotionTime{90s}); // the same cue finishing
    EXPECT_FALSE(f.handler->previousTime());
    f.now = ShowMotionTime{90s} + 3725500ms;
    EXPECT_EQ(f.tick(), title + "3725.50");
    f.report(State::loaded, ShowMotionTime{120s});
    EXPECT_EQ(f.handler->lastCue(), ShowMotionTime{90s});
}

TEST(ShowMotionElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRan) {
    ElapsedClock f(true);
    const QString title = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    f.report(State::running, ShowMotionTime{10s});
    EXPECT_EQ(f.text(), ShowMotionElapsedWidgetHandler::noPreviousWarning());
    f.report(State::running, ShowMotionTime{22500ms});
    EXPECT_EQ(f.text(), title + "12.50");
    EXPECT_EQ(f.tick(), title + "12.50"); // ticks do nothing in this mode

    ElapsedClock fresh(true);
    fresh.onQueue([&] { fresh.handler->setElapsed(ShowMotionTime{40s}, 35.0); });
    EXPECT_EQ(fresh.text(), widgetWaitingText()); // the memory alone draws nothing
    fresh.report(State::running, ShowMotionTime{40s});
    EXPECT_EQ(fresh.text(), title + "35.00");
}

TEST(ShowMotionElapsedWidget, ThePreviousModeSwapsTitlesAndTheStoredFormNeedsIt) {
    auto widget = ShowMotionElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %02");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({51, 103, 104, 2}));
    auto json = widget->encode();
    json["style"] = 7;
    EXPECT_EQ(ShowMotionElapsedWidget::decode(json, {}, std::nullopt)->style(), ElapsedStyle::elapsedssff);
    json.erase("previous");
    EXPECT_THROW(ShowMotionElapsedWidget::decode(json, {}, std::nullopt), StoredValueError);
}

} // namespace

} // namespace kestrin::show_motion_widgets_test
