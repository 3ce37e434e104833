// The QLab latest-elapsed widget: its handler's running and previous times
// from the pushed latest cues and the connection's record, its templates and
// its stored form.
#include "models/layout/TextHandlerFixture.h"

#include "families/qlab/widgets/QLabCountdownText.h"
#include "families/qlab/widgets/QLabLatestElapsedWidgetHandler.h"
#include "families/qlab/widgets/QLabRowProbe.h"
#include "foundation/LocalizedStringResource.h"

#include <gtest/gtest.h>

namespace kestrin::qlab_latest_elapsed_widget_test {
using namespace test;
using namespace std::chrono_literals;

namespace {

using Condition = WidgetHandlerConnectionCondition;
using Time = QLabCueState::Clock::time_point;
using Fixture = TextHandlerFixture<QLabLatestElapsedWidget, QLabLatestElapsedWidgetHandler>;

QString L(const char* key) { return localized(key); }
QString elapsedTitle() { return L("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": "; }
QString previousTitle() { return L("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": "; }

QLabActiveCue latestCue(const char* number, Time received) {
    QLabActiveCue c;
    c.id = QUuid::createUuid();
    c.type = QLabCueType::audio;
    c.number = QString::fromUtf8(number);
    c.state = QLabCueState::latest(received);
    return c;
}

QLabLatestCues audio(std::optional<QLabActiveCue> cue) { return {{QLabCueType::audio, std::move(cue)}}; }

struct ElapsedFixture : Fixture {
    Time now{};
    ElapsedFixture() : Fixture(Condition::available(ConnectionStatus::connected())) {
        widget->setCueList(QUuid::createUuid());
    }
    void start() {
        make();
        onQueue([&] { handler->setClock([this] { return now; }); });
    }
    void push(const QLabLatestCues& cues, const char* list = "Main") {
        onQueue([&] { handler->update(cues, QString::fromUtf8(list)); });
    }
    QString tick() {
        onQueue([&] { handler->tick(std::chrono::system_clock::now()); });
        return text();
    }
};

TEST(QLabLatestElapsedWidgetHandler, CountsFromTheLatestStartAndKeepsAWarningForAMissingCue) {
    ElapsedFixture f;
    f.widget->setStyle(QLabLatestElapsedStyle::listElapsedmmssff);
    f.start();
    const Time zero{};
    f.push(audio(latestCue("1", zero + 5s)), "Main\u2028List");
    f.now = zero + 5s + 75456ms;
    // The list's name as QLab sends it; hundredths cut, never rounded up.
    EXPECT_EQ(f.tick(), "Main\u2028List " + elapsedTitle() + "01:15.45");

    // Another type's cue, or none of the type at all, changes nothing.
    f.push({{QLabCueType::video, latestCue("9", zero)}});
    f.push({});
    EXPECT_EQ(f.tick(), "Main\u2028List " + elapsedTitle() + "01:15.45");

    // The list says no cue of the type is latest: the warning stays through the ticks.
    f.push(audio(std::nullopt));
    EXPECT_EQ(f.tick(), QLabLatestElapsedWidgetHandler::noLatestWarning());
    f.now += 3s;
    EXPECT_EQ(f.tick(), QLabLatestElapsedWidgetHandler::noLatestWarning());
    // What was kept is the base of the next change.
    f.push(audio(latestCue("2", zero + 20s)));
    EXPECT_EQ(f.handler->state().previousTime, 15.0);
    f.now = zero + 21s;
    EXPECT_EQ(f.tick(), "Main " + elapsedTitle() + "00:01.00");

    // An edit, even to another list, keeps the cue state until the connection
    // hands over its record.
    f.widget->setCueList(QUuid::createUuid());
    f.widget->setCueType(QLabCueType::video);
    f.reconfigure();
    ASSERT_TRUE(f.handler->state().lastCue);
    EXPECT_EQ(f.handler->state().lastCue->number, "2");
    EXPECT_EQ(f.handler->state().previousTime, 15.0);
    EXPECT_EQ(f.text(), widgetWaitingText());
    // A recorded cue that is not running has run for no time yet.
    auto stopped = latestCue("3", zero);
    stopped.state = QLabCueState::stopped();
    f.onQueue([&] { f.handler->setLatest(stopped, QStringLiteral("Side"), std::nullopt); });
    EXPECT_EQ(f.tick(), "Side " + elapsedTitle() + "00:00.00");
}

TEST(QLabLatestElapsedWidgetHandler, PreviousShowsHowLongTheCueBeforeWasTheLatest) {
    ElapsedFixture f;
    f.widget->setPrevious(true);
    f.start();
    const Time zero{};
    // The first latest cue has nothing before it: no text is made.
    f.push(audio(latestCue("1", zero + 10s)));
    EXPECT_EQ(f.text(), widgetWaitingText());
    // The same start again is no new latest cue.
    f.push(audio(latestCue("1", zero + 10s)));
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.push(audio(latestCue("2", zero + 72500ms)));
    EXPECT_EQ(f.text(), previousTitle() + "62.50");
    // Ticks leave the previous time alone.
    f.now = zero + 100s;
    EXPECT_EQ(f.tick(), previousTitle() + "62.50");

    // The connection's record, handed over after a reconfiguration, is only kept;
    // the next latest cue measures from it.
    f.widget->setStyle(QLabLatestElapsedStyle::elapsedmmssff);
    f.reconfigure();
    const QLabLatestTransition transition{latestCue("7", zero), QStringLiteral("Side"), zero + 90s};
    f.onQueue([&] { f.handler->setLatest(latestCue("8", zero + 90s), QStringLiteral("Main"), transition); });
    EXPECT_EQ(f.text(), widgetWaitingText());
    EXPECT_EQ(f.handler->state().previousList, QStringLiteral("Side"));
    EXPECT_EQ(f.handler->state().previousTime, 90.0);
    f.push(audio(latestCue("9", zero + 100s)));
    EXPECT_EQ(f.text(), previousTitle() + "00:10.00");
}

QLabActiveCue typed(const char* number, Time received, QLabCueType type) {
    auto c = latestCue(number, received);
    c.type = type;
    c.continueMode = QLabCueContinueMode::autoFollow;
    return c;
}

// The icons stand beside the time of the cue timed: the latest one, or in
// previous mode the one before it; a switch turned off takes its icon
// away while the time runs on.
TEST(QLabLatestElapsedWidgetHandler, DrawsTheIconsOfTheCueItTimes) {
    ElapsedFixture f;
    f.start();
    const Time zero{};
    f.push(audio(typed("1", zero, QLabCueType::video)));
    auto layers = held(*f.host->sink);
    ASSERT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
    EXPECT_EQ(layers[typeSlot]->image, typeIcon(*f.widget, QLabCueType::video));
    EXPECT_EQ(layers[modeSlot]->image, modeIcon(*f.widget, QLabCueContinueMode::autoFollow));
    f.now = zero + 2s;
    EXPECT_EQ(f.tick(), elapsedTitle() + "02.00");
    EXPECT_EQ(slotsOf(held(*f.host->sink)), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
    // A cue of the type that is no longer latest: its icons beside the warning.
    auto stopped = typed("3", zero, QLabCueType::fade);
    stopped.state = QLabCueState::stopped();
    f.push(audio(stopped));
    ASSERT_EQ(f.text(), QLabLatestElapsedWidgetHandler::noLatestWarning());
    EXPECT_EQ(held(*f.host->sink).at(typeSlot)->image, typeIcon(*f.widget, QLabCueType::fade));

    f.widget->setShowTypeIcon(false);
    f.reconfigure();
    f.push(audio(typed("1", zero, QLabCueType::video)));
    EXPECT_EQ(slotsOf(held(*f.host->sink)), (std::vector<std::uint16_t>{modeSlot, textSlot}));

    ElapsedFixture p;
    p.widget->setPrevious(true);
    p.start();
    p.push(audio(typed("1", zero, QLabCueType::mic)));
    p.push(audio(typed("2", zero + 5s, QLabCueType::video)));
    ASSERT_EQ(p.text(), previousTitle() + "05.00");
    EXPECT_EQ(held(*p.host->sink).at(typeSlot)->image, typeIcon(*p.widget, QLabCueType::mic));

    // A warning takes both icons away.
    p.host->condition = Condition::available(ConnectionStatus::disconnected());
    p.refresh();
    EXPECT_EQ(slotsOf(held(*p.host->sink)), std::vector<std::uint16_t>{textSlot});
}

TEST(QLabLatestElapsedWidgetHandler, ShowsTheConnectionPlaceholderInsteadOfATime) {
    ElapsedFixture f;
    f.host->condition = Condition::available(ConnectionStatus::disabled());
    f.start();
    f.push(audio(latestCue("1", Time{})));
    // Data from a connection that is switched off is not taken.
    EXPECT_FALSE(f.handler->state().lastCue);
    EXPECT_EQ(f.text(), f.host->condition.placeholderText());

    // Connected again with a cue, then lost: the clock leaves the warning alone.
    f.host->condition = Condition::available(ConnectionStatus::connected());
    f.refresh();
    f.push(audio(latestCue("1", Time{})));
    f.now = Time{} + 2s;
    EXPECT_EQ(f.tick(), elapsedTitle() + "02.00");
    f.host->condition = Condition::available(ConnectionStatus::disconnected());
    f.refresh();
    EXPECT_EQ(f.tick(), L("WIDGET_QLAB_NO_CONNECTION_WARNING"));
    f.host->condition = Condition::available(ConnectionStatus::connected());
    f.refresh();
    f.now += 1s;
    EXPECT_EQ(f.tick(), elapsedTitle() + "03.00");
}

TEST(QLabLatestElapsedWidget, TemplatesFollowPreviousAndTheStyle) {
    auto widget = QLabLatestElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    widget->setStyle(QLabLatestElapsedStyle::listElapsedmmssff);
    EXPECT_EQ(widget->makeFormatterText(), "%03 " + elapsedTitle() + "%06");
    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), "%03 " + previousTitle() + "%06");
    EXPECT_EQ(QLabLatestElapsedWidget::subtitle(QLabLatestElapsedStyle::elapsedhhmmssff, false),
              elapsedTitle() + L("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_HHMMSSFF"));

    using C = QLabLatestElapsedCustomComponent;
    widget->setStyle(QLabLatestElapsedStyle::custom);
    setCustomPiecesOf(*widget, {std::int64_t(C::listName), std::int64_t(C::delimiterSpace), std::int64_t(C::hhmmss)});
    EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("%03 %07"));
}

TEST(QLabLatestElapsedWidget, StoredFormReadsBackAndAConnectionChangeDropsTheList) {
    auto widget = QLabLatestElapsedWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    auto object = widget->encode();
    EXPECT_EQ(object["style"], 1);
    EXPECT_EQ(object["previous"], false);
    EXPECT_EQ(object["cueType"], "Audio");
    EXPECT_EQ(object["cueList"], "A1D38EAB-406D-4BD9-BF5E-6D6FBB63B07C");
    EXPECT_EQ(object["styleCustomStyleComponents"], nlohmann::ordered_json::parse("[2, 103, 104, 4]"));
    // Turning previous on swaps the elapsed title among the custom pieces.
    widget->setPrevious(true);
    EXPECT_EQ(widget->encode()["styleCustomStyleComponents"], nlohmann::ordered_json::parse("[52, 103, 104, 4]"));

    widget->setCueType(QLabCueType::midiFile);
    widget->setCueList(QUuid::createUuid());
    object = widget->encode();
    const auto back = QLabLatestElapsedWidget::decode(object, {}, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), widget->values());
    EXPECT_TRUE(back->previous());
    object["cueType"] = "audio";
    EXPECT_ANY_THROW(QLabLatestElapsedWidget::decode(object, {}, std::nullopt));
    object.erase("previous");
    object["cueType"] = "Audio";
    EXPECT_ANY_THROW(QLabLatestElapsedWidget::decode(object, {}, std::nullopt));

    widget->connection()->setConnectionId(QUuid::createUuid());
    EXPECT_EQ(widget->cueList(), qLabPlaceholderCueListId());
    EXPECT_EQ(widget->cueType(), QLabCueType::midiFile);
}

} // namespace

} // namespace kestrin::qlab_latest_elapsed_widget_test
