// The QLab latest-cue and playhead widgets: their handlers' texts from the
// pushed cues (server texts on one plain line, unreported times empty), the
// last push drawn again after an edit, and their stored forms.
#include "models/layout/TextHandlerFixture.h"

#include "families/qlab/widgets/QLabCountdownText.h"
#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"
#include "families/qlab/widgets/QLabSingleCueWidgets.h"

#include "foundation/LocalizedStringResource.h"

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::test;

namespace {

using Condition = WidgetHandlerConnectionCondition;

QLabActiveCue cue(const char* number, const char* name) {
    QLabActiveCue c;
    c.id = QUuid::createUuid();
    c.type = QLabCueType::audio;
    c.number = QString::fromUtf8(number);
    c.name = QString::fromUtf8(name);
    c.preWait = -1;
    c.duration = 75.5;
    c.postWait = std::nan("");
    c.state = QLabCueState::latest(QLabCueState::Clock::now());
    return c;
}

TEST(QLabLatestWidgetHandler, ShowsTheLatestCueOfItsTypeAndKeepsItThroughAnEdit) {
    TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> f(Condition::available(ConnectionStatus::connected()));
    f.widget->setStyle(QLabLatestStyle::numberNameTiming);
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    QLabLatestCues cues{{QLabCueType::audio, cue("4", "Rain\nfalls")}, {QLabCueType::video, cue("9", "Clip")}};
    f.onQueue([&] { f.handler->update(cues, QStringLiteral("Main")); });
    // The pre-wait QLab did not report and the NaN post-wait stay empty.
    EXPECT_EQ(f.text(), QStringLiteral("4 Rain falls  01:15.50 "));

    // An edit of the looks shows the last cue again, not the waiting text.
    f.widget->setStyle(QLabLatestStyle::number);
    f.reconfigure();
    EXPECT_EQ(f.text(), QStringLiteral("4"));
    // Another type takes its cue from the next push.
    f.widget->setCueType(QLabCueType::video);
    f.reconfigure();
    f.onQueue([&] { f.handler->update(cues, QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("9"));
}

TEST(QLabPlayheadWidgetHandler, ShowsThePlayheadOrTheCueBeforeIt) {
    TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
        Condition::available(ConnectionStatus::connected()));
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    f.onQueue([&] { f.handler->update(cue("2", "Next"), cue("1", "Done"), QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("2 Next"));
    f.widget->setPrevious(true);
    f.reconfigure();
    EXPECT_EQ(f.text(), QStringLiteral("1 Done"));
    f.onQueue([&] { f.handler->update(std::nullopt, std::nullopt, QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral(" "));
}

// While QLab is not reachable, or the widget follows no list, a warning
// stands in place of the cue, and the cue kept comes back once both are.
TEST(QLabLatestWidgetHandler, WarnsWhileNotConnectedOrWithoutAList) {
    const QUuid list = QUuid::createUuid();
    struct Case {
        const char* name;
        ConnectionStatus status;
        bool withList;
        const char* warning;
    };
    const std::vector<Case> cases{
        {"disconnected", ConnectionStatus::disconnected(), true, "WIDGET_QLAB_NO_CONNECTION_WARNING"},
        {"listening", ConnectionStatus::listening(), true, "WIDGET_QLAB_NO_CONNECTION_WARNING"},
        {"connected with errors", ConnectionStatus::connectedErrors(), true, "WIDGET_QLAB_NO_CONNECTION_WARNING"},
        {"no list", ConnectionStatus::connected(), false, "WIDGET_QLAB_NO_LIST_ASSIGNED_WARNING"},
    };
    for (const auto& c : cases) {
        TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> f(Condition::available(ConnectionStatus::connected()));
        f.widget->setStyle(QLabLatestStyle::number);
        f.widget->setCueList(list);
        f.make();
        f.onQueue([&] { f.handler->update({{QLabCueType::audio, cue("4", "Rain")}}, QStringLiteral("Main")); });
        ASSERT_EQ(f.text(), QStringLiteral("4")) << c.name;
        f.host->condition = Condition::available(c.status);
        if (!c.withList) f.widget->setCueList(qLabPlaceholderCueListId());
        f.reconfigure();
        EXPECT_EQ(f.text(), localized(c.warning)) << c.name;
        // A push meanwhile does not replace the warning.
        f.onQueue([&] { f.handler->update({{QLabCueType::audio, cue("5", "Wind")}}, QStringLiteral("Main")); });
        EXPECT_EQ(f.text(), localized(c.warning)) << c.name;
        if (!c.withList) continue;
        f.host->condition = Condition::available(ConnectionStatus::connected());
        f.refresh();
        EXPECT_EQ(f.text(), QStringLiteral("5")) << c.name;
    }
}

TEST(QLabSingleCueWidgets, StoredFormsReadBackAndRefuseWhatQLabWouldNotName) {
    auto latest = QLabLatestWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    latest->setCueType(QLabCueType::midiFile);
    latest->setCueList(QUuid::createUuid());
    auto object = latest->encode();
    EXPECT_EQ(object["cueType"], "MIDI File");
    const auto back = QLabLatestWidget::decode(object, {}, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values(), latest->values());
    object["cueType"] = "audio";
    EXPECT_ANY_THROW(QLabLatestWidget::decode(object, {}, std::nullopt));
    object["cueType"] = "Audio";
    object["cueList"] = "not a uuid";
    EXPECT_EQ(QLabLatestWidget::decode(object, {}, std::nullopt)->cueList(), qLabPlaceholderCueListId());

    auto playhead = QLabPlayheadWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    playhead->setPrevious(true);
    playhead->setCueList(QUuid::createUuid());
    const auto again = QLabPlayheadWidget::decode(playhead->encode(), {}, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->values(), playhead->values());
}

} // namespace
