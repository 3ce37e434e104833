// The Emtech cue, elapsed and input/output widgets: their templates and
// stored forms, and what their handlers show for the connection's cues,
// seeds and axes.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/composition/Composition.h"
#include "families/emtech/widgets/EmtechCueWidget.h"
#include "families/emtech/widgets/EmtechCueWidgetHandler.h"
#include "families/emtech/widgets/EmtechElapsedWidget.h"
#include "families/emtech/widgets/EmtechElapsedWidgetHandler.h"
#include "families/emtech/widgets/EmtechIOWidget.h"
#include "families/emtech/widgets/EmtechIOWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kestrin::emtech_widgets_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using Condition = WidgetHandlerConnectionCondition;
using Time = std::chrono::steady_clock::time_point;
using State = EmtechPlayback::State;

template <class W>
std::shared_ptr<W> newWidget() {
    return W::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
}

QString l(const char* key) { return localized(key); }

TEST(EmtechWidgets, NewWidgetsHaveTheirDefaultTemplatesAndPieces) {
    const auto cue = newWidget<EmtechCueWidget>();
    const auto elapsed = newWidget<EmtechElapsedWidget>();
    const auto io = newWidget<EmtechIOWidget>();
    struct Row {
        Widget* widget;
        QString formatter;
        nlohmann::ordered_json pieces;
    };
    const QString cueTitle = l("WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE");
    const Row rows[] = {
        {cue.get(), cueTitle + " %06 %08", {1, 104, 6, 104, 7, 104, 8}},
        {elapsed.get(), l("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": %04", {2, 103, 104, 4}},
        {io.get(), QStringLiteral("%03: %04"), {3, 103, 104, 4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.widget->common().name().toStdString());
        EXPECT_EQ(row.widget->makeFormatterText(), row.formatter);
        EXPECT_EQ(row.widget->encode().at("styleCustomStyleComponents"), row.pieces);
        EXPECT_EQ(row.widget->connection()->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    }
    // The default custom style reads as the number-label-status preset.
    cue->setStyle(EmtechCueWidget::Style::custom);
    const auto custom = cue->makeFormatterText();
    cue->setStyle(EmtechCueWidget::Style::cueNumberLabelStatus);
    EXPECT_EQ(custom, cue->makeFormatterText());
    cue->setStyle(EmtechCueWidget::Style::qNumberStatus);
    EXPECT_EQ(cue->makeFormatterText(), l("WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE") + "%06 %08");
    EXPECT_EQ(cue->common().listSubtitle(), l("WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE") +
                                                l("WIDGET_EMTECH_COMPONENT_FULL_CUE_NUMBER") + " " +
                                                l("WIDGET_EMTECH_COMPONENT_FULL_STATUS"));

    // Previous swaps the titles among the custom pieces, and back.
    elapsed->setPrevious(true);
    EXPECT_EQ(elapsed->makeFormatterText(), l("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %04");
    EXPECT_EQ(elapsed->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({51, 103, 104, 4}));
    elapsed->setPrevious(false);
    EXPECT_EQ(elapsed->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({2, 103, 104, 4}));
}

TEST(EmtechWidgets, StoredFormsReadBackFallBackAndRefuse) {
    auto cue = newWidget<EmtechCueWidget>();
    cue->setObservePlaybacks(WidgetEmtechObservePlaybacks::all);
    cue->setPlayback(4);
    auto json = cue->encode();
    EXPECT_EQ(json.at("observePlaybacks"), 1);
    EXPECT_EQ(json.at("playback"), 4);
    EXPECT_EQ(EmtechCueWidget::decode(json, {}, std::nullopt)->encode(), json);

    struct StyleCase {
        std::int64_t stored;
        EmtechCueWidget::Style cueStyle;
        EmtechElapsedWidget::Style elapsedStyle;
    };
    using CS = EmtechCueWidget::Style;
    using ES = EmtechElapsedWidget::Style;
    const auto elapsedJson = newWidget<EmtechElapsedWidget>()->encode();
    for (const auto& c : {StyleCase{0, CS::cueNumberStatus, ES::elapsedssff}, StyleCase{2, CS::qNumberStatus, ES::elapsedmmssff},
                          StyleCase{4, CS::qNumberLabelStatus, ES::elapsedssff}, StyleCase{5, CS::cueNumberStatus, ES::elapsedssff},
                          StyleCase{9999, CS::custom, ES::custom}}) {
        auto a = json;
        a["style"] = c.stored;
        EXPECT_EQ(EmtechCueWidget::decode(a, {}, std::nullopt)->style(), c.cueStyle) << c.stored;
        auto b = elapsedJson;
        b["style"] = c.stored;
        EXPECT_EQ(EmtechElapsedWidget::decode(b, {}, std::nullopt)->style(), c.elapsedStyle) << c.stored;
    }

    const std::pair<const char*, nlohmann::ordered_json> refused[] = {
        {"observePlaybacks", 3}, {"observePlaybacks", 0}, {"observePlaybacks", "1"},
        {"playback", nlohmann::ordered_json()}, {"playback", 1.5}, {"customLabel", nlohmann::ordered_json()},
        {"previous", nlohmann::ordered_json()},
    };
    for (const auto& [key, value] : refused) {
        auto bad = elapsedJson;
        if (value.is_null())
            bad.erase(key);
        else
            bad[key] = value;
        EXPECT_ANY_THROW(EmtechElapsedWidget::decode(bad, {}, std::nullopt)) << key << " " << value.dump();
    }

    auto io = newWidget<EmtechIOWidget>();
    io->setIOVariableNamesString(QStringLiteral(" Lift , Fly,Lift,,"));
    EXPECT_EQ(io->ioVariableNames(), (std::vector<QString>{"Lift", "Fly", ""}));
    const auto ioJson = io->encode();
    EXPECT_EQ(ioJson.at("ioVariableNames"), nlohmann::ordered_json::array({"Lift", "Fly", ""}));
    EXPECT_EQ(EmtechIOWidget::decode(ioJson, {}, std::nullopt)->ioVariableNames(), io->ioVariableNames());
    auto repeated = ioJson;
    repeated["ioVariableNames"] = nlohmann::ordered_json::array({"Lift", "Fly", "Lift"});
    EXPECT_THROW(EmtechIOWidget::decode(repeated, {}, std::nullopt), StoredValueError) << "a name stored twice";
}

TEST(EmtechWidgets, ACompositionStoresEachKindUnderItsKeyAndReadsItBack) {
    auto cue = newWidget<EmtechCueWidget>();
    cue->setPlayback(3);
    auto elapsed = newWidget<EmtechElapsedWidget>();
    elapsed->setPrevious(true);
    auto io = newWidget<EmtechIOWidget>();
    io->setIOVariableNamesString(QStringLiteral("Lift"));
    Composition composition(nullptr, QSizeF(1920, 1080), {cue, elapsed, io}, {1, 2, 3}, {});
    const auto stored = composition.encode();
    EXPECT_EQ(stored.at("emtechCue").size(), 1u);
    EXPECT_EQ(stored.at("emtechElapsed").size(), 1u);
    EXPECT_EQ(stored.at("emtechIO").size(), 1u);
    const auto read = Composition::decode(stored, std::nullopt, nullptr);
    ASSERT_EQ(read->widgets().size(), 3u);
    EXPECT_EQ(read->encode().dump(), stored.dump());
}

// One handler of a widget, with its condition looked up.
template <class W, class H>
struct Fixture {
    std::shared_ptr<ConditionHost> host = std::make_shared<ConditionHost>();
    std::shared_ptr<W> widget = newWidget<W>();
    std::shared_ptr<H> handler;

    explicit Fixture(Condition condition = Condition::available(ConnectionStatus::listening())) {
        host->condition = condition;
        widget->connection()->setConnectionId(QUuid::createUuid());
    }
    void make() {
        handler = std::dynamic_pointer_cast<H>(widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
        const int before = host->lookups;
        widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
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

EmtechCue cue(std::int64_t player, const char* number, const char* label, State state, Time received = Time{}) {
    return {player, QString::fromLatin1(number), received, QString::fromLatin1(label), state};
}

TEST(EmtechCueWidgetHandler, FillsTheTemplateOfEachStyleFromTheCue) {
    using S = EmtechCueWidget::Style;
    const QString c = l("WIDGET_EMTECH_COMPONENT_FULL_CUE_TITLE");
    const QString q = l("WIDGET_EMTECH_COMPONENT_FULL_Q_TITLE");
    const QString on = l("WIDGET_EMTECH_AXIS_ENABLED");
    const QString off = l("WIDGET_EMTECH_AXIS_DISABLED");
    struct Case {
        S style;
        std::vector<std::int64_t> pieces; // for custom
        QString customLabel;
        EmtechCue cue;
        QString shown;
    };
    const Case cases[] = {
        {S::cueNumberStatus, {}, {}, cue(1, "12", "Open", State::active), c + " 12 " + on},
        {S::qNumberStatus, {}, {}, cue(1, "12", "Open", State::inactive), q + "12 " + off},
        {S::cueNumberLabelStatus, {}, {}, cue(1, "", "", State::active), c + "   " + on},
        {S::qNumberLabelStatus, {}, {}, cue(1, "3", "Fly", State::active), q + "3 Fly " + on},
        // The player without leading zeros; a custom label is not scanned again.
        {S::custom, {5, 104, 9}, QStringLiteral("%06"), cue(12, "3", "Fly", State::active), QStringLiteral("12 %06")},
        // Nothing at all is drawn as one blank.
        {S::custom, {}, {}, cue(1, "3", "Fly", State::active), QStringLiteral(" ")},
    };
    for (const auto& x : cases) {
        SCOPED_TRACE(x.shown.toStdString());
        Fixture<EmtechCueWidget, EmtechCueWidgetHandler> f;
        f.widget->setStyle(x.style);
        if (x.style == S::custom)
            f.widget->customStyle()->replaceComponents(
                WidgetCustomComponentWrapper::wrapAll(emtechCueCustomComponents(), x.pieces));
        f.widget->setCustomLabel(x.customLabel);
        f.make();
        EXPECT_EQ(f.text(), widgetWaitingText());
        f.onQueue([&] { f.handler->update(x.cue); });
        EXPECT_EQ(f.text(), x.shown);
    }

    // A disabled connection keeps its placeholder whatever arrives.
    Fixture<EmtechCueWidget, EmtechCueWidgetHandler> disabled(Condition::available(ConnectionStatus::disabled()));
    disabled.make();
    const auto placeholder = disabled.text();
    EXPECT_NE(placeholder, widgetWaitingText());
    disabled.onQueue([&] { disabled.handler->update(cue(1, "1", "x", State::active)); });
    EXPECT_EQ(disabled.text(), placeholder);
}

TEST(EmtechElapsedWidgetHandler, CountsTheRunningCueAndShowsThePreviousOne) {
    const QString elapsedTitle = l("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    const QString previousTitle = l("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    Time now{200s};

    Fixture<EmtechElapsedWidget, EmtechElapsedWidgetHandler> running;
    running.make();
    running.handler->setClock([&] { return now; });
    auto tick = [&](auto& f) {
        f.onQueue([&] { f.handler->tick(std::chrono::system_clock::now()); });
        return f.text();
    };
    EXPECT_EQ(tick(running), EmtechElapsedWidgetHandler::noActiveWarning());
    running.onQueue([&] { running.handler->update(cue(2, "5", "", State::active, Time{100s})); });
    now = Time{100s} + 289ms;
    EXPECT_EQ(tick(running), elapsedTitle + "00.28"); // hundredths truncate
    // 0.29 s too: its hundredths are cut from 0.29 x 100, just below 29.
    now = Time{100s} + 290ms;
    EXPECT_EQ(tick(running), elapsedTitle + "00.28");
    // The same cue again changes nothing.
    running.onQueue([&] { running.handler->update(cue(2, "5", "", State::active, Time{100s})); });
    EXPECT_FALSE(running.handler->previousTime());
    // Reconfigured the times stay, for another player too: the connection's
    // refresh replaces them only when that player has a cue.
    auto reconfigure = [&] {
        auto apply = running.widget->makeReconfiguration(running.widget->data(), Resolution(1920, 1080));
        running.onQueue([&] { apply.apply(*running.handler); });
    };
    running.widget->setCustomLabel(QStringLiteral("Stage"));
    reconfigure();
    EXPECT_EQ(running.handler->lastCue(), Time{100s});
    running.widget->setPlayback(5);
    reconfigure();
    EXPECT_EQ(running.text(), widgetWaitingText());
    EXPECT_EQ(running.handler->lastCue(), Time{100s});
    EXPECT_EQ(running.handler->lastPlaybackNumber(), 2);
    EXPECT_EQ(tick(running), elapsedTitle + "00.28");

    // Two cues 12.5 s apart on players 2 and 3, with previous on.
    Fixture<EmtechElapsedWidget, EmtechElapsedWidgetHandler> previous;
    previous.widget->setPrevious(true);
    previous.make();
    previous.onQueue([&] { previous.handler->update(cue(2, "5", "", State::active, Time{10s})); });
    EXPECT_EQ(previous.text(), EmtechElapsedWidgetHandler::noPreviousWarning());
    previous.onQueue([&] { previous.handler->update(cue(3, "1", "", State::active, Time{10s} + 12500ms)); });
    EXPECT_EQ(previous.text(), previousTitle + "12.50");
    EXPECT_EQ(previous.handler->previousPlaybackNumber(), 2);
    // A clock tick leaves the previous text alone.
    EXPECT_EQ(tick(previous), previousTitle + "12.50");

    // A custom template with the player shows the previous one's number; a
    // seed from the connection restores both times.
    Fixture<EmtechElapsedWidget, EmtechElapsedWidgetHandler> custom;
    custom.widget->setPrevious(true);
    custom.widget->setStyle(EmtechElapsedWidget::Style::custom);
    custom.widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(emtechElapsedCustomComponents(), {3, 104, 8}));
    custom.make();
    custom.onQueue([&] {
        custom.handler->seed({4, Time{50s}, 4, 360000.0, 6});
        custom.handler->update(cue(4, "9", "", State::active, Time{50s}));
    });
    EXPECT_EQ(custom.text(), QStringLiteral("6 100:00:00.00"));
}

TEST(EmtechIOWidgetHandler, ShowsEachWatchedAxisInOrder) {
    Fixture<EmtechIOWidget, EmtechIOWidgetHandler> f;
    f.widget->setIOVariableNamesString(QStringLiteral("Lift, Fly, Trap"));
    f.make();
    EmtechAxes axes;
    axes.insert(QStringLiteral("Lift"), {QStringLiteral("Lift"), true});
    axes.insert(QStringLiteral("Fly"), {QStringLiteral("Fly"), false});
    f.onQueue([&] { f.handler->update(axes); });
    EXPECT_EQ(f.text(), "Lift: " + EmtechIOWidgetHandler::enabledText() + ", Fly: " +
                            EmtechIOWidgetHandler::disabledText() + ", Trap: " + EmtechIOWidgetHandler::unknownText());
}

// The names are the operator's: shown whole, however long and however many.
TEST(EmtechIOWidgetHandler, ShowsLongNamesWholeAndEveryName) {
    Fixture<EmtechIOWidget, EmtechIOWidgetHandler> f;
    const QString longName = QString(300, u'L') + QStringLiteral("end");
    QStringList typed{longName};
    for (int i = 0; i < 400; ++i) typed << QStringLiteral("Axis %1").arg(i);
    f.widget->setIOVariableNamesString(typed.join(u','));
    f.make();
    EmtechAxes axes;
    axes.insert(longName, {longName, true});
    f.onQueue([&] { f.handler->update(axes); });
    QStringList expected{longName + ": " + EmtechIOWidgetHandler::enabledText()};
    for (int i = 0; i < 400; ++i) expected << QStringLiteral("Axis %1: ").arg(i) + EmtechIOWidgetHandler::unknownText();
    EXPECT_EQ(f.text(), expected.join(QStringLiteral(", ")));
}

} // namespace

} // namespace kestrin::emtech_widgets_test
