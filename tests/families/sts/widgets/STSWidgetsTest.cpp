// The STS cue and elapsed widgets: their templates, stored forms and the
// oldest overlay form, and their handlers' texts from the cues the
// connection hands them (JSON and plain text).
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/sts/widgets/STSCueWidget.h"
#include "families/sts/widgets/STSCueWidgetHandler.h"
#include "families/sts/widgets/STSElapsedWidget.h"
#include "families/sts/widgets/STSElapsedWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kestrin::sts_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using CueStyle = STSCueWidget::Style;
using ElapsedStyle = STSElapsedWidget::Style;
using Condition = WidgetHandlerConnectionCondition;
using State = STSCue::State;

QString L(const char* key) { return localized(key); }

TEST(STSCueWidget, PresetTemplatesUseTheSharedTitlesAndSubtitlesTheFamilysLabels) {
    auto widget = STSCueWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->style(), CueStyle::cueLabel);
    const QString c = L("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE");
    const QString q = L("WIDGET_EOS_COMPONENT_FULL_Q_TITLE");
    const QString cue = L("WIDGET_STS_COMPONENT_FULL_CUE_TITLE");
    const QString qt = L("WIDGET_STS_COMPONENT_FULL_Q_TITLE");
    const QString number = L("WIDGET_STS_COMPONENT_FULL_CUE_NUMBER");
    const QString label = L("WIDGET_STS_COMPONENT_FULL_CUE_LABEL");
    const QString state = L("WIDGET_STS_COMPONENT_FULL_CUE_STATE");
    const QString playback = L("WIDGET_STS_COMPONENT_FULL_PLAYBACK_NUMBER");
    struct Case {
        CueStyle style;
        QString formatter;
        QString subtitle;
    };
    const Case cases[] = {
        {CueStyle::cueLabel, c + " %03", cue + " " + label},
        {CueStyle::qNumber, q + "%07", qt + number},
        {CueStyle::cueNumber, c + " %07", cue + " " + number},
        {CueStyle::playbackCueNumberStateLabel, "%06 " + c + " %07 %08 %03",
         playback + " " + cue + " " + number + " " + state + " " + label},
        {CueStyle::playbackQNumberStateLabel, "%06 " + q + "%07 %08 %03",
         playback + " " + qt + number + " " + state + " " + label},
        {CueStyle::state, "%08", state},
        {CueStyle::playback, "%06", playback},
    };
    for (const auto& c : cases) {
        widget->setStyle(c.style);
        EXPECT_EQ(widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(widget->common().listSubtitle(), c.subtitle) << int(c.style);
    }
    EXPECT_EQ(STSCueWidget::allStyles().size(), 14u);
    EXPECT_EQ(STSCueWidget::allStyles().front(), CueStyle::cueLabel);
    EXPECT_EQ(STSCueWidget::allStyles().back(), CueStyle::custom);
    widget->setStyle(CueStyle::custom);
    EXPECT_EQ(widget->makeFormatterText(), cue + " %07 %03");
}

TEST(STSCueWidget, TheStoredFormReadsBackAndRefusesUnknownPlaybackChoices) {
    auto widget = STSCueWidget::make(true, QPointF(12, 34), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    EXPECT_EQ(widget->observePlaybacks(), WidgetSTSObservePlaybacks::single);
    EXPECT_EQ(widget->playback(), QStringLiteral("1"));
    widget->setObservePlaybacks(WidgetSTSObservePlaybacks::all);
    widget->setPlayback(QStringLiteral("Main"));
    auto json = widget->encode();
    EXPECT_EQ(json.at("observePlaybacks"), 1);
    EXPECT_EQ(json.at("playback"), "Main");
    EXPECT_EQ(json.at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 104, 7, 104, 3}));
    EXPECT_EQ(STSCueWidget::decode(json, {}, std::nullopt)->encode().dump(), json.dump());

    json["style"] = 14; // no style: the first
    EXPECT_EQ(STSCueWidget::decode(json, {}, std::nullopt)->style(), CueStyle::cueLabel);
    json["style"] = 13;
    EXPECT_EQ(STSCueWidget::decode(json, {}, std::nullopt)->style(), CueStyle::playback);
    for (const auto& bad : {nlohmann::ordered_json(3), nlohmann::ordered_json("1"), nlohmann::ordered_json()}) {
        auto refused = json;
        if (bad.is_null())
            refused.erase("observePlaybacks");
        else
            refused["observePlaybacks"] = bad;
        EXPECT_THROW(STSCueWidget::decode(refused, {}, std::nullopt), StoredValueError) << bad.dump();
    }
    auto noPlayback = json;
    noPlayback.erase("playback");
    EXPECT_THROW(STSCueWidget::decode(noPlayback, {}, std::nullopt), StoredValueError);
}

TEST(STSCueWidget, AnAutomationCueWidgetOfTheOldestFormKeepsItsPiecesByMeaningAndItsPlayback) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::autoCue;
    legacy.id = QUuid::createUuid();
    legacy.style = LegacyWidgetStyle::styleD;
    // The oldest numbering: 2 the cue title, 5 the cue number, 6 the label,
    // 9 and 10 hold to run (no counterpart).
    legacy.customStyleComponents = {2, 104, 5, 9, 101, 6, 10};
    legacy.autoCue = LegacyAutoCueWidget{LegacyAutoCueWidget::ObservePlaybacks::single, QStringLiteral("3"),
                                         QStringLiteral("Stage")};
    const auto widget = STSCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->style(), CueStyle::qLabel);
    EXPECT_EQ(widget->playback(), QStringLiteral("3"));
    EXPECT_EQ(widget->customLabel(), QStringLiteral("Stage"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 104, 7, 101, 3}));

    const std::pair<LegacyWidgetStyle, CueStyle> styles[] = {{LegacyWidgetStyle::styleB, CueStyle::qLabel},
                                                             {LegacyWidgetStyle::styleI, CueStyle::label},
                                                             {LegacyWidgetStyle::custom, CueStyle::custom},
                                                             {LegacyWidgetStyle::styleE, CueStyle::cueLabel}};
    legacy.autoCue->observePlaybacks = LegacyAutoCueWidget::ObservePlaybacks::all;
    for (const auto& [from, to] : styles) {
        legacy.style = from;
        const auto converted = STSCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
        EXPECT_EQ(converted->style(), to) << int(from);
        EXPECT_EQ(converted->observePlaybacks(), WidgetSTSObservePlaybacks::all);
    }
    legacy.autoCue.reset();
    const auto plain = STSCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    EXPECT_EQ(plain->observePlaybacks(), WidgetSTSObservePlaybacks::single);
    EXPECT_EQ(plain->playback(), QStringLiteral("1"));
}

TEST(STSElapsedWidget, ThePreviousModeSwapsTitlesAndTheStoredFormReadsBack) {
    auto widget = STSElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    const QString playbackTitle = L("WIDGET_STS_COMPONENT_FULL_PLAYBACK_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %02");
    widget->setStyle(ElapsedStyle::playbackElapsedmmssff);
    EXPECT_EQ(widget->makeFormatterText(), playbackTitle + " %09 " + elapsed + ": %04");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 103, 104, 2}));
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), playbackTitle + " %09 " + previous + ": %04");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({51, 103, 104, 2}));

    auto json = widget->encode();
    json["style"] = 7; // custom is 9999
    EXPECT_EQ(STSElapsedWidget::decode(json, {}, std::nullopt)->style(), ElapsedStyle::elapsedssff);
    json["style"] = 4;
    EXPECT_EQ(STSElapsedWidget::decode(json, {}, std::nullopt)->style(), ElapsedStyle::playbackElapsedssff);
    json.erase("playback");
    EXPECT_THROW(STSElapsedWidget::decode(json, {}, std::nullopt), StoredValueError);
    EXPECT_EQ(STSElapsedWidget::allStyles().size(), 7u);
}

STSCueProvider cue(const char* playback, const char* number, State state, STSTime received = {},
                   const char* label = "Open") {
    return {QString::fromUtf8(playback), QString::fromUtf8(number), received, QString::fromUtf8(label), state};
}
STSCueProvider text(const char* label, STSTime received = {}) {
    return {std::nullopt, std::nullopt, received, QString::fromUtf8(label), std::nullopt};
}

template <class W, class H>
struct Fixture {
    std::shared_ptr<ConditionHost> host = std::make_shared<ConditionHost>();
    std::shared_ptr<W> widget = W::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    std::shared_ptr<H> handler;

    explicit Fixture(Condition condition = Condition::available(ConnectionStatus::listening())) {
        host->condition = condition;
        widget->connection()->setConnectionId(QUuid::createUuid());
    }
    void make() {
        handler = std::dynamic_pointer_cast<H>(widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
        const int before = host->lookups;
        onQueue([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    template <class F>
    void onQueue(F&& f) {
        widgetHandlerQueue()->sync(std::forward<F>(f));
    }
    QString shown() {
        QString out;
        onQueue([&] { out = handler->text(); });
        return out;
    }
};

using CueFixture = Fixture<STSCueWidget, STSCueWidgetHandler>;
using ElapsedFixture = Fixture<STSElapsedWidget, STSElapsedWidgetHandler>;

TEST(STSCueWidgetHandler, FillsTheTemplateFromJSONAndPlainTextCues) {
    CueFixture f;
    f.widget->setStyle(CueStyle::playbackCueNumberStateLabel);
    f.make();
    EXPECT_EQ(f.handler->playback(), QStringLiteral("1"));
    EXPECT_EQ(f.shown(), widgetWaitingText());
    const QString c = L("WIDGET_EOS_COMPONENT_FULL_CUE_TITLE");
    f.onQueue([&] { f.handler->update(cue("P", "12", State::started, {}, "L")); });
    EXPECT_EQ(f.shown(), "P " + c + " 12 " + L("WIDGET_STS_CUE_STATE_STARTED_LABEL") + " L");
    // A plain-text cue has no playback, number or state.
    f.widget->setStyle(CueStyle::cueNumberStateLabel);
    auto reconfiguration = f.widget->makeReconfiguration(f.widget->data(), Resolution(1920, 1080));
    f.onQueue([&] {
        reconfiguration.apply(*f.handler);
        f.handler->update(text("Standby"));
    });
    EXPECT_EQ(f.shown(), c + "   Standby");
    // A "%" in a label is not read again; titles' numbers stay as written.
    EXPECT_EQ(f.handler->componentValue(3, text("%07")), QStringLiteral("%07"));
    EXPECT_FALSE(f.handler->componentValue(1, text("x")));
    EXPECT_FALSE(f.handler->componentValue(99, text("x")));

    CueFixture empty;
    empty.widget->setStyle(CueStyle::label);
    empty.make();
    empty.onQueue([&] { empty.handler->update(text("")); });
    EXPECT_EQ(empty.shown(), QStringLiteral(" "));

    CueFixture disabled(Condition::available(ConnectionStatus::disabled()));
    disabled.make();
    const QString placeholder = Condition::available(ConnectionStatus::disabled()).placeholderText();
    disabled.onQueue([&] { disabled.handler->update(cue("1", "5", State::started)); });
    EXPECT_EQ(disabled.shown(), placeholder);
}

TEST(STSElapsedWidgetHandler, CountsFromStartedAndPlainTextCuesOnly) {
    ElapsedFixture f;
    f.widget->setStyle(ElapsedStyle::playbackElapsedssff);
    f.make();
    STSTime now = STSTime{} + 100s;
    f.handler->setClock([&] { return now; });
    const QString title = L("WIDGET_STS_COMPONENT_FULL_PLAYBACK_TITLE") + " %1 " +
                          L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": %2";
    const auto tick = [&] {
        f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
        return f.shown();
    };
    EXPECT_EQ(tick(), STSElapsedWidgetHandler::noActiveWarning());
    f.onQueue([&] { f.handler->update(cue("2", "5", State::started, STSTime{} + 92750ms)); });
    EXPECT_EQ(tick(), title.arg("2", "07.25"));
    f.onQueue([&] {
        f.handler->update(cue("2", "6", State::loaded, STSTime{} + 95s));
        f.handler->update(cue("2", "7", State::unknown, STSTime{} + 96s));
        f.handler->update(cue("2", "5", State::started, STSTime{} + 92750ms));
    });
    EXPECT_FALSE(f.handler->history().previousTime);
    // A plain-text start names no playback: two blanks around the empty number.
    f.onQueue([&] { f.handler->update(text("Go", STSTime{} + 99s)); });
    EXPECT_EQ(tick(), title.arg("", "01.00"));
    EXPECT_DOUBLE_EQ(*f.handler->history().previousTime, 6.25);
}

TEST(STSElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRanAndOnWhichPlayback) {
    ElapsedFixture f;
    f.widget->setPrevious(true);
    f.widget->setObservePlaybacks(WidgetSTSObservePlaybacks::all);
    f.widget->setStyle(ElapsedStyle::playbackElapsedssff);
    f.make();
    const QString title = L("WIDGET_STS_COMPONENT_FULL_PLAYBACK_TITLE") + " %1 " +
                          L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %2";
    f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(f.shown(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("1", "1", State::started, STSTime{} + 10s)); });
    EXPECT_EQ(f.shown(), STSElapsedWidgetHandler::noPreviousWarning());
    f.onQueue([&] { f.handler->update(cue("3", "1", State::started, STSTime{} + 22500ms)); });
    EXPECT_EQ(f.shown(), title.arg("1", "12.50"));

    // A new handler takes its history from the connection's refresh, then the cue again.
    ElapsedFixture fresh;
    fresh.widget->setPrevious(true);
    fresh.make();
    fresh.onQueue([&] {
        fresh.handler->setElapsedHistory({STSTime{} + 40s, QStringLiteral("1"), 35.0, QStringLiteral("3")});
        fresh.handler->update(cue("1", "4", State::started, STSTime{} + 40s));
    });
    EXPECT_EQ(fresh.shown(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 35.00");
}

} // namespace

} // namespace kestrin::sts_widgets_test
