// The Hudson cue and elapsed widgets: their templates, stored forms and the
// oldest overlay form, and their handlers' texts from the cues the
// connection hands them.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "families/hudson/widgets/HudsonCueWidget.h"
#include "families/hudson/widgets/HudsonCueWidgetHandler.h"
#include "families/hudson/widgets/HudsonElapsedWidget.h"
#include "families/hudson/widgets/HudsonElapsedWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kestrin::hudson_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using CueStyle = HudsonCueWidget::Style;
using ElapsedStyle = HudsonElapsedWidget::Style;
using Condition = WidgetHandlerConnectionCondition;
using State = HudsonCue::State;

QString L(const char* key) { return localized(key); }

TEST(HudsonCueWidget, PresetTemplatesAndSubtitlesFollowTheirPieces) {
    auto widget = HudsonCueWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString cue = L("WIDGET_HUDSON_COMPONENT_FULL_CUE_TITLE");
    const QString q = L("WIDGET_HUDSON_COMPONENT_FULL_Q_TITLE");
    struct Case {
        CueStyle style;
        QString formatter;
        QString subtitle;
    };
    const QString number = L("WIDGET_HUDSON_COMPONENT_FULL_CUE_NUMBER");
    const QString label = L("WIDGET_HUDSON_COMPONENT_FULL_LABEL");
    const QString state = L("WIDGET_HUDSON_COMPONENT_FULL_STATE");
    const QString playback = L("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_NUMBER");
    const Case cases[] = {
        {CueStyle::cueNumber, cue + " %05", cue + " " + number},
        {CueStyle::qNumber, q + "%05", q + number},
        {CueStyle::cueNumberStateLabel, cue + " %05 %07 %06", cue + " " + number + " " + state + " " + label},
        {CueStyle::playbackQNumberStateLabel, "%04 " + q + "%05 %07 %06",
         playback + " " + q + number + " " + state + " " + label},
        {CueStyle::playback, "%04", playback},
    };
    for (const auto& c : cases) {
        widget->setStyle(c.style);
        EXPECT_EQ(widget->makeFormatterText(), c.formatter) << int(c.style);
        EXPECT_EQ(widget->common().listSubtitle(), c.subtitle) << int(c.style);
    }
    widget->setStyle(CueStyle::custom);
    EXPECT_EQ(widget->makeFormatterText(), cue + " %05 %06");
    EXPECT_EQ(HudsonCueWidget::subtitle(CueStyle::custom), L("WIDGET_COMMON_STYLE_CUSTOM"));
}

TEST(HudsonCueWidget, TheStoredFormReadsBackAndRefusesUnknownPlaybackChoices) {
    auto widget = HudsonCueWidget::make(true, QPointF(12, 34), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    widget->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    widget->setPlayback(QStringLiteral("Main"));
    auto json = widget->encode();
    EXPECT_EQ(json.at("observePlaybacks"), 1);
    EXPECT_EQ(json.at("playback"), "Main");
    const auto back = HudsonCueWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(back->encode().dump(), json.dump());

    json["style"] = 12; // no style: the default
    EXPECT_EQ(HudsonCueWidget::decode(json, {}, std::nullopt)->style(), CueStyle::cueNumber);
    for (const auto& bad : {nlohmann::ordered_json(3), nlohmann::ordered_json("1"), nlohmann::ordered_json()}) {
        auto refused = json;
        if (bad.is_null())
            refused.erase("observePlaybacks");
        else
            refused["observePlaybacks"] = bad;
        EXPECT_THROW(HudsonCueWidget::decode(refused, {}, std::nullopt), StoredValueError) << bad.dump();
    }
    auto noPlayback = json;
    noPlayback.erase("playback");
    EXPECT_THROW(HudsonCueWidget::decode(noPlayback, {}, std::nullopt), StoredValueError);
}

TEST(HudsonCueWidget, AnAutomationCueWidgetOfTheOldestFormBecomesOne) {
    LegacyWidget legacy;
    legacy.kind = LegacyWidgetKind::autoCue;
    legacy.id = QUuid::createUuid();
    legacy.style = LegacyWidgetStyle::styleE;
    // 9 and 10 (hold to run) have no counterpart here.
    legacy.customStyleComponents = {4, 104, 9, 5, 10, 101, 7};
    legacy.autoCue = LegacyAutoCueWidget{LegacyAutoCueWidget::ObservePlaybacks::single, QStringLiteral("7"),
                                         QStringLiteral("Stage")};
    const auto widget = HudsonCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->style(), CueStyle::cueNumberStateLabel);
    EXPECT_EQ(widget->playback(), QStringLiteral("7"));
    EXPECT_EQ(widget->customLabel(), QStringLiteral("Stage"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({4, 104, 5, 101, 7}));
    widget->setStyle(CueStyle::custom);
    EXPECT_EQ(widget->makeFormatterText(), "%04 %05-%07");

    legacy.style = LegacyWidgetStyle::styleL;
    legacy.autoCue.reset();
    const auto plain = HudsonCueWidget::legacy(legacy, ResolutionPreset::hd1080p);
    EXPECT_EQ(plain->style(), CueStyle::cueNumber);
    EXPECT_EQ(plain->observePlaybacks(), WidgetHudsonObservePlaybacks::single);
    EXPECT_EQ(plain->playback(), QStringLiteral("1"));
}

TEST(HudsonElapsedWidget, ThePreviousModeSwapsTitlesAndTheStoredFormReadsBack) {
    auto widget = HudsonElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    const QString elapsed = L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    const QString playbackTitle = L("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %04");
    widget->setStyle(ElapsedStyle::playbackElapsedmmssff);
    EXPECT_EQ(widget->makeFormatterText(), playbackTitle + " %03 " + elapsed + ": %06");
    EXPECT_EQ(widget->common().listSubtitle(), playbackTitle + " " + L("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_NUMBER") +
                                                   " " + elapsed + ": " +
                                                   L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_MMSSFF"));
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({2, 103, 104, 4}));
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), playbackTitle + " %03 " + previous + ": %06");
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({52, 103, 104, 4}));
    widget->setPrevious(false);
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({2, 103, 104, 4}));

    auto json = widget->encode();
    EXPECT_EQ(json.at("style"), 5);
    json["style"] = 7; // custom is 9999, not 7
    json["previous"] = true;
    const auto back = HudsonElapsedWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(back->style(), ElapsedStyle::elapsedssff);
    EXPECT_TRUE(back->previous());
    EXPECT_EQ(back->observePlaybacks(), WidgetHudsonObservePlaybacks::single);
    json.erase("previous");
    EXPECT_THROW(HudsonElapsedWidget::decode(json, {}, std::nullopt), StoredValueError);
    // The kind is registered; it has no oldest form.
    const auto* entry = WidgetKindRegistry::shared().entry(WidgetKind::hudsonElapsed);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->legacy);
}

HudsonCueProvider cue(const char* playback, const char* number, State state, HudsonTime received = {},
                      const char* label = "Open") {
    return {QString::fromUtf8(playback), QString::fromUtf8(number), received, QString::fromUtf8(label), state};
}

// A handler of the widget on a host whose connection condition is given.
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
        refresh();
    }
    void refresh() {
        const int before = host->lookups;
        onQueue([&] { handler->refreshConnectionCondition(); });
        EXPECT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    template <class F>
    void onQueue(F&& f) {
        widgetHandlerQueue()->sync(std::forward<F>(f));
    }
    QString text() {
        QString out;
        onQueue([&] { out = handler->text(); });
        return out;
    }
};

using CueFixture = Fixture<HudsonCueWidget, HudsonCueWidgetHandler>;
using ElapsedFixture = Fixture<HudsonElapsedWidget, HudsonElapsedWidgetHandler>;

TEST(HudsonCueWidgetHandler, FillsTheTemplateAndShowsPlaceholdersWhileTheConnectionSaysSo) {
    CueFixture f;
    f.widget->setStyle(CueStyle::playbackCueNumberStateLabel);
    f.widget->setCustomLabel(QStringLiteral("%05"));
    f.make();
    EXPECT_EQ(f.handler->playback(), QStringLiteral("1"));
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("1", "5.0", State::completed)); });
    EXPECT_EQ(f.text(), "1 " + L("WIDGET_HUDSON_COMPONENT_FULL_CUE_TITLE") + " 5.0 " +
                            L("WIDGET_HUDSON_CUE_STATE_COMPLETED_LABEL") + " Open");
    // Titles and unknown numbers stay as written; the custom label is not expanded again.
    EXPECT_EQ(f.handler->fillTemplate(cue("1", "5.0", State::running)), f.text().replace(
                                                                          L("WIDGET_HUDSON_CUE_STATE_COMPLETED_LABEL"),
                                                                          L("WIDGET_HUDSON_CUE_STATE_RUNNING_LABEL")));
    EXPECT_FALSE(f.handler->componentValue(2, cue("1", "5.0", State::running)));
    EXPECT_EQ(f.handler->componentValue(8, cue("1", "5.0", State::running)), QStringLiteral("%05"));

    // An empty filled text draws one space.
    CueFixture empty;
    empty.widget->setStyle(CueStyle::label);
    empty.make();
    empty.onQueue([&] { empty.handler->update(cue("1", "2.0", State::running, {}, "")); });
    EXPECT_EQ(empty.text(), QStringLiteral(" "));

    CueFixture disabled(Condition::available(ConnectionStatus::disabled()));
    disabled.make();
    const QString placeholder = Condition::available(ConnectionStatus::disabled()).placeholderText();
    EXPECT_EQ(disabled.text(), placeholder);
    disabled.onQueue([&] { disabled.handler->update(cue("1", "5.0", State::running)); });
    EXPECT_EQ(disabled.text(), placeholder);

    // Following every playback: no playback name to match.
    CueFixture all;
    all.widget->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    all.make();
    EXPECT_FALSE(all.handler->playback());
}

TEST(HudsonElapsedWidgetHandler, CountsFromRunningAndCompletedCuesOnly) {
    ElapsedFixture f;
    f.widget->setStyle(ElapsedStyle::playbackElapsedssff);
    f.make();
    HudsonTime now = HudsonTime{} + 100s;
    f.handler->setClock([&] { return now; });
    const QString title = L("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE") + " 1 " +
                          L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const auto tick = [&] {
        f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
        return f.text();
    };
    EXPECT_EQ(tick(), HudsonElapsedWidgetHandler::noActiveWarning());
    f.onQueue([&] { f.handler->update(cue("1", "5.0", State::running, HudsonTime{} + 24600ms)); });
    EXPECT_EQ(tick(), title + "75.40");
    // Stopped and loaded cues leave the clock alone; the same cue again changes nothing.
    f.onQueue([&] {
        f.handler->update(cue("1", "6.0", State::stopped, HudsonTime{} + 90s));
        f.handler->update(cue("1", "7.0", State::loaded, HudsonTime{} + 95s));
        f.handler->update(cue("1", "5.0", State::running, HudsonTime{} + 24600ms));
    });
    EXPECT_EQ(f.handler->history().lastCue, HudsonTime{} + 24600ms);
    EXPECT_FALSE(f.handler->history().previousTime);
    now = HudsonTime{} + 100999ms;
    EXPECT_EQ(tick(), title + "76.39");

    // A widget switched to another playback keeps the cues it had until the
    // connection's refresh brings that playback's own.
    f.widget->setPlayback(QStringLiteral("2"));
    auto reconfiguration = f.widget->makeReconfiguration(f.widget->data(), Resolution(1920, 1080));
    f.onQueue([&] { reconfiguration.apply(*f.handler); });
    f.refresh();
    EXPECT_EQ(f.text(), widgetWaitingText());
    EXPECT_EQ(f.handler->history().lastCue, HudsonTime{} + 24600ms);
    EXPECT_EQ(tick(), title + "76.39");
}

TEST(HudsonElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRanAndOnWhichPlayback) {
    ElapsedFixture f;
    f.widget->setPrevious(true);
    f.widget->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    f.widget->setStyle(ElapsedStyle::playbackElapsedssff);
    f.make();
    const QString title = L("WIDGET_HUDSON_COMPONENT_FULL_PLAYBACK_TITLE") + " %1 " +
                          L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %2";
    f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cue("1", "1.0", State::running, HudsonTime{} + 10s)); });
    EXPECT_EQ(f.text(), HudsonElapsedWidgetHandler::noPreviousWarning());
    f.onQueue([&] { f.handler->update(cue("2", "1.0", State::completed, HudsonTime{} + 22500ms)); });
    EXPECT_EQ(f.text(), title.arg("1", "12.50"));

    // A new handler takes its history from the connection's refresh, then the cue again.
    ElapsedFixture fresh;
    fresh.widget->setPrevious(true);
    fresh.make();
    fresh.onQueue([&] {
        fresh.handler->setElapsedHistory({HudsonTime{} + 40s, QStringLiteral("1"), 35.0, QStringLiteral("3")});
        fresh.handler->update(cue("1", "4.0", State::running, HudsonTime{} + 40s));
    });
    EXPECT_EQ(fresh.text(), L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 35.00");
}

} // namespace

} // namespace kestrin::hudson_widgets_test
