// The QLab latest-cue and playhead widgets: their handlers' texts from the
// pushed cues (server texts as sent, unreported times empty), the
// waiting text after an edit until the next push, the row of icons, text and fill they
// draw, and their stored forms.
#include "models/layout/TextHandlerFixture.h"

#include "families/qlab/widgets/QLabCountdownText.h"
#include "families/qlab/widgets/QLabLatestElapsedWidget.h"
#include "families/qlab/widgets/QLabRowProbe.h"
#include "families/qlab/widgets/QLabSingleCueWidgetHandlers.h"
#include "families/qlab/widgets/QLabSingleCueWidgets.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <gtest/gtest.h>

namespace kestrin::qlab_single_cue_widgets_test {
using namespace test;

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
    c.shouldDisplay = true;
    return c;
}

using Held = HeldLayers;

QLabActiveCue followed(QLabCueType type, QLabCueContinueMode mode) {
    auto c = cue("4", "Rain");
    c.type = type;
    c.continueMode = mode;
    return c;
}

struct RowFixture : TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> {
    RowFixture() : TextHandlerFixture(Condition::available(ConnectionStatus::connected())) {
        widget->setStyle(QLabLatestStyle::number);
        widget->setCueList(QUuid::createUuid());
        widget->textColor()->setTextBackgroundStyle(WidgetBackground::none);
    }
    void push(const std::optional<QLabActiveCue>& c) {
        onQueue([&] { handler->update({{QLabCueType::audio, c}}, QStringLiteral("Main")); });
    }
    Held layers() { return held(*host->sink); }
};

// [type icon][text][continue-mode icon] from the left of the box, each its
// own layer; a switch turned off takes its icon away at once, the text
// moving into its place.
TEST(QLabLatestWidgetHandler, DrawsTheCueIconsBesideTheTextAsTheSwitchesSay) {
    RowFixture f;
    f.make();
    f.push(followed(QLabCueType::video, QLabCueContinueMode::autoFollow));
    auto layers = f.layers();
    ASSERT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
    EXPECT_EQ(layers[typeSlot]->image, typeIcon(*f.widget, QLabCueType::video));
    EXPECT_EQ(layers[modeSlot]->image, modeIcon(*f.widget, QLabCueContinueMode::autoFollow));
    const QRectF type = layers[typeSlot]->frame, text = layers[textSlot]->frame, mode = layers[modeSlot]->frame;
    EXPECT_EQ(type.left(), 0);
    EXPECT_EQ(text.left(), type.right());
    EXPECT_EQ(mode.left(), text.right());
    const QImage both = picture(layers);
    EXPECT_TRUE(drawnIn(both, type.toAlignedRect()));
    EXPECT_TRUE(drawnIn(both, mode.toAlignedRect()));
    // Another cue of the same number: the text stays, the row is drawn again for its icon.
    f.push(followed(QLabCueType::fade, QLabCueContinueMode::autoFollow));
    EXPECT_EQ(f.text(), QStringLiteral("4"));
    EXPECT_EQ(f.layers().at(typeSlot)->image, typeIcon(*f.widget, QLabCueType::fade));

    struct Case {
        bool typeIcon, modeIcon;
        std::vector<std::uint16_t> slots;
    };
    const std::vector<Case> cases{
        {false, true, {modeSlot, textSlot}},
        {true, false, {textSlot, typeSlot}},
        {false, false, {textSlot}},
        {true, true, {modeSlot, textSlot, typeSlot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.typeIcon << " mode " << c.modeIcon);
        f.widget->setShowTypeIcon(c.typeIcon);
        f.widget->setShowContinueModeIcon(c.modeIcon);
        f.reconfigure();
        EXPECT_EQ(f.text(), widgetWaitingText());
        // The connection's refresh after the edit.
        f.push(followed(QLabCueType::fade, QLabCueContinueMode::autoFollow));
        layers = f.layers();
        EXPECT_EQ(slotsOf(layers), c.slots);
        EXPECT_EQ(f.text(), QStringLiteral("4"));
        const QRectF at = layers[textSlot]->frame;
        EXPECT_EQ(at.left(), c.typeIcon ? type.width() : 0.0);
        const QImage drawn = picture(layers);
        // Nothing right of the text without the continue-mode icon.
        EXPECT_EQ(drawnIn(drawn, QRect(int(std::ceil(at.right())) + 1, 0, 400, 60)), c.modeIcon);
    }

    // A list that holds no cue of the type: the icons of a cue without type or mode.
    f.push(std::nullopt);
    layers = f.layers();
    EXPECT_EQ(layers[typeSlot]->image, typeIcon(*f.widget, std::nullopt));
    EXPECT_EQ(layers[modeSlot]->image, modeIcon(*f.widget, std::nullopt));
}

// An edit of the looks makes new icon sets, but the icons drawn stay beside
// the waiting text until the next push picks them from the new sets.
template <class F, class Push>
void expectIconsKeptThroughAnEdit(F& f, Push push) {
    f.widget->setCueList(QUuid::createUuid());
    f.widget->textColor()->setTextBackgroundStyle(WidgetBackground::none);
    f.make();
    push();
    const auto before = held(*f.host->sink);
    ASSERT_EQ(slotsOf(before), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
    f.widget->textFormat()->setFontSize(WidgetFontSize{48});
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    auto layers = held(*f.host->sink);
    ASSERT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
    EXPECT_EQ(layers[typeSlot]->image, before.at(typeSlot)->image);
    EXPECT_EQ(layers[modeSlot]->image, before.at(modeSlot)->image);
    EXPECT_EQ(layers[textSlot]->frame.left(), layers[typeSlot]->frame.right()) << "the waiting text between them";
    push();
    layers = held(*f.host->sink);
    EXPECT_EQ(layers.at(typeSlot)->image, typeIcon(*f.widget, QLabCueType::video));
    EXPECT_NE(layers.at(typeSlot)->image, before.at(typeSlot)->image);
}

TEST(QLabSingleCueWidgets, IconsDrawnStayThroughAnEditUntilTheNextPush) {
    const auto shown = followed(QLabCueType::video, QLabCueContinueMode::autoFollow);
    {
        SCOPED_TRACE("latest");
        TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> f(
            Condition::available(ConnectionStatus::connected()));
        expectIconsKeptThroughAnEdit(f, [&] {
            f.onQueue([&] { f.handler->update({{QLabCueType::audio, shown}}, QStringLiteral("Main")); });
        });
    }
    {
        SCOPED_TRACE("playhead");
        TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
            Condition::available(ConnectionStatus::connected()));
        expectIconsKeptThroughAnEdit(
            f, [&] { f.onQueue([&] { f.handler->update(shown, std::nullopt, QStringLiteral("Main")); }); });
    }
    {
        SCOPED_TRACE("latest elapsed");
        TextHandlerFixture<QLabLatestElapsedWidget, QLabLatestElapsedWidgetHandler> f(
            Condition::available(ConnectionStatus::connected()));
        auto latest = shown;
        latest.type = QLabCueType::video;
        expectIconsKeptThroughAnEdit(f, [&] {
            latest.state = QLabCueState::latest(QLabCueState::Clock::now());
            f.onQueue([&] { f.handler->update({{f.widget->cueType(), latest}}, QStringLiteral("Main")); });
        });
    }
}

// The fill is one layer under the whole run, as high as its tallest piece;
// a warning takes the icons away and the fill shrinks to the warning.
TEST(QLabLatestWidgetHandler, FillsUnderTheRunAndDropsTheIconsForAWarning) {
    RowFixture f;
    f.widget->textColor()->setTextBackgroundStyle(WidgetBackground::fill);
    f.widget->textColor()->setTextBackgroundColor(StoredColor::fromQColor(QColor(255, 0, 0)));
    f.make();
    f.push(followed(QLabCueType::audio, QLabCueContinueMode::autoContinue));
    auto layers = f.layers();
    ASSERT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{fillSlot, modeSlot, textSlot, typeSlot}));
    const QRectF fill = layers[fillSlot]->frame;
    EXPECT_EQ(fill.left(), 0);
    EXPECT_EQ(fill.width(), layers[typeSlot]->frame.width() + layers[textSlot]->frame.width() +
                                layers[modeSlot]->frame.width());
    EXPECT_GE(fill.height(), layers[textSlot]->frame.height());
    EXPECT_GE(fill.height(), layers[typeSlot]->frame.height());
    // The text is drawn with the text's own attributes, its fill behind its
    // line too, over the fill layer.
    EXPECT_EQ(layers[fillSlot]->image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(layers[textSlot]->image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_FALSE(drawnIn(picture(layers), QRect(int(std::ceil(fill.right())) + 1, 0, 400, 60)));

    f.host->condition = Condition::available(ConnectionStatus::disconnected());
    f.refresh();
    ASSERT_EQ(f.text(), localized("WIDGET_QLAB_NO_CONNECTION_WARNING"));
    layers = f.layers();
    EXPECT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{fillSlot, textSlot}));
    EXPECT_EQ(layers[fillSlot]->frame.width(), layers[textSlot]->frame.width());
}

// Notes may run over several lines: the text piece holds every line, as
// large as the text itself, nothing cut from it or added around it.
TEST(QLabLatestWidgetHandler, NotesKeepEveryLineInTheTextPiece) {
    RowFixture f;
    f.widget->setStyle(QLabLatestStyle::custom);
    setCustomPiecesOf(*f.widget, {static_cast<std::int64_t>(QLabLatestCustomComponent::notes)});
    f.make();
    auto c = followed(QLabCueType::audio, QLabCueContinueMode::noContinue);
    c.notes = QStringLiteral("Doors close\nCue the orchestra pit");
    f.push(c);
    ASSERT_EQ(f.text(), c.notes);
    const auto text = f.layers().at(textSlot);
    WidgetTextAttributes attributes;
    f.onQueue([&] { attributes = f.handler->attributes(); });
    const QSizeF limit(3840, 2160);
    const auto whole = WidgetTextImage::generate(c.notes, attributes, limit);
    const auto line = WidgetTextImage::generate(QStringLiteral("Cue the orchestra pit"), attributes, limit);
    ASSERT_TRUE(whole && line);
    EXPECT_EQ(text->image.size(), whole->size());
    EXPECT_EQ(text->frame.size(), QSizeF(whole->size()));
    EXPECT_EQ(text->image.width(), line->width());
    EXPECT_GE(text->image.height(), 2 * line->height() - 1);
}

// The list name, number, name and notes go into the text as QLab sent them,
// line breaks and tabs included, in the latest-cue and the playhead widget.
TEST(QLabSingleCueWidgets, ServerTextsGoIntoTheTextAsSent) {
    using C = QLabLatestCustomComponent;
    const std::vector<std::int64_t> pieces{std::int64_t(C::listName), std::int64_t(C::delimiterSlash),
                                           std::int64_t(C::number),   std::int64_t(C::delimiterSlash),
                                           std::int64_t(C::name),     std::int64_t(C::delimiterSlash),
                                           std::int64_t(C::notes)};
    auto c = followed(QLabCueType::audio, QLabCueContinueMode::noContinue);
    c.number = QStringLiteral("1\t2");
    c.name = QStringLiteral("Rain\u2028Thunder");
    c.notes = QStringLiteral("Doors\rclose\tnow");
    const QString list = QStringLiteral("Main\u2029Act 1");
    const QString expected = list + u'/' + c.number + u'/' + c.name + u'/' + c.notes;
    {
        RowFixture f;
        f.widget->setStyle(QLabLatestStyle::custom);
        setCustomPiecesOf(*f.widget, pieces);
        f.make();
        f.onQueue([&] { f.handler->update({{QLabCueType::audio, c}}, list); });
        EXPECT_EQ(f.text(), expected);
    }
    {
        TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
            Condition::available(ConnectionStatus::connected()));
        f.widget->setStyle(QLabPlayheadStyle::custom);
        setCustomPiecesOf(*f.widget, pieces);
        f.widget->setCueList(QUuid::createUuid());
        f.make();
        f.onQueue([&] { f.handler->update(c, std::nullopt, list); });
        EXPECT_EQ(f.text(), expected);
    }
}

// The run's place in the box by the alignment's column and row.
TEST(QLabLatestWidgetHandler, PlacesTheRunByTheAlignment) {
    struct Case {
        WidgetAlignment alignment;
        double xShare; // of the room the run leaves
        int row;
    };
    const std::vector<Case> cases{
        {WidgetAlignment::topLeading, 0, 0}, {WidgetAlignment::center, 0.5, 1}, {WidgetAlignment::bottomTrailing, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        RowFixture f;
        f.widget->alignable()->setAlignment(c.alignment);
        f.make();
        f.push(followed(QLabCueType::audio, QLabCueContinueMode::autoFollow));
        const auto layers = f.layers();
        const QRectF type = layers.at(typeSlot)->frame, text = layers.at(textSlot)->frame;
        const QRectF mode = layers.at(modeSlot)->frame;
        const double total = type.width() + text.width() + mode.width();
        EXPECT_DOUBLE_EQ(type.left(), (400 - total) * c.xShare);
        EXPECT_DOUBLE_EQ(mode.right(), type.left() + total);
        double tallestIcon = 0;
        f.onQueue([&] { tallestIcon = f.handler->row().maxImageHeight(); });
        const double rowH = std::max(text.height(), tallestIcon);
        // Every piece centred on one line: the first row band, the box, the last row band.
        const double centre = c.row == 0 ? rowH / 2 : c.row == 1 ? 30 : 60 - rowH / 2;
        EXPECT_DOUBLE_EQ(text.center().y(), centre);
        EXPECT_DOUBLE_EQ(type.center().y(), centre);
    }
}

TEST(QLabLatestWidgetHandler, ShowsTheLatestCueOfItsTypeAndWaitsForTheNextPushAfterAnEdit) {
    TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> f(Condition::available(ConnectionStatus::connected()));
    f.widget->setStyle(QLabLatestStyle::numberNameTiming);
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    QLabLatestCues cues{{QLabCueType::audio, cue("4", "Rain falls")}, {QLabCueType::video, cue("9", "Clip")}};
    f.onQueue([&] { f.handler->update(cues, QStringLiteral("Main")); });
    // The pre-wait QLab did not report and the NaN post-wait stay empty.
    EXPECT_EQ(f.text(), QStringLiteral("4 Rain falls  01:15.50 "));

    // An edit waits for the connection's next push.
    f.widget->setStyle(QLabLatestStyle::number);
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(cues, QStringLiteral("Main")); });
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
    f.widget->setStyle(QLabPlayheadStyle::numberName);
    f.make();
    f.onQueue([&] { f.handler->update(cue("2", "Next"), cue("1", "Done"), QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("2 Next"));
    // A cue QLab marks as not to be shown (an untyped one) leaves the widget as it is.
    auto hidden = cue("X", "Hidden");
    hidden.type.reset();
    hidden.shouldDisplay = false;
    const auto drawn = f.host->sink->count();
    f.onQueue([&] { f.handler->update(hidden, cue("2", "Next"), QStringLiteral("Main")); });
    drainWidgetQueue();
    EXPECT_EQ(f.text(), QStringLiteral("2 Next"));
    EXPECT_EQ(f.host->sink->count(), drawn);
    // Only the cue shown counts: with previous, the hidden playhead does not stop the one before it.
    f.widget->setPrevious(true);
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(hidden, cue("1", "Done"), QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("1 Done"));
    f.onQueue([&] { f.handler->update(cue("3", "Last"), hidden, QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("1 Done"));
}

// The icons are those of the cue shown: the playhead's, or the one before it.
TEST(QLabPlayheadWidgetHandler, DrawsTheIconsOfTheCueItShows) {
    TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
        Condition::available(ConnectionStatus::connected()));
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    const auto next = followed(QLabCueType::video, QLabCueContinueMode::autoContinue);
    const auto done = followed(QLabCueType::fade, QLabCueContinueMode::noContinue);
    f.onQueue([&] { f.handler->update(next, done, QStringLiteral("Main")); });
    auto layers = held(*f.host->sink);
    EXPECT_EQ(layers.at(typeSlot)->image, typeIcon(*f.widget, QLabCueType::video));
    EXPECT_EQ(layers.at(modeSlot)->image, modeIcon(*f.widget, QLabCueContinueMode::autoContinue));
    f.widget->setPrevious(true);
    f.reconfigure();
    f.onQueue([&] { f.handler->update(next, done, QStringLiteral("Main")); });
    layers = held(*f.host->sink);
    EXPECT_EQ(layers.at(typeSlot)->image, typeIcon(*f.widget, QLabCueType::fade));
    EXPECT_EQ(layers.at(modeSlot)->image, modeIcon(*f.widget, QLabCueContinueMode::noContinue));
}

// While QLab is not reachable, or the widget follows no list, a warning
// stands in place of the cue until a push after both are there again.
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
        EXPECT_EQ(f.text(), localized(c.warning)) << c.name;
        f.onQueue([&] { f.handler->update({{QLabCueType::audio, cue("6", "Fog")}}, QStringLiteral("Main")); });
        EXPECT_EQ(f.text(), QStringLiteral("6")) << c.name;
    }
}

// A cue with every time QLab reports.
QLabActiveCue timed() {
    auto c = cue("3", "Rain");
    c.preWait = 2;
    c.duration = 75.5;
    c.postWait = 1.25;
    return c;
}

// The style numbers of a stored document, each kind its own: what the widget
// reads, draws for one cue and writes back.
TEST(QLabSingleCueWidgets, StoredStyleNumbersShowTheirStyle) {
    const QString timing = QStringLiteral("3 Rain (-00:02.00) 01:15.50 00:01.25");
    struct Case {
        std::int64_t stored;
        QString latest, playhead;
        std::int64_t latestWritten, playheadWritten;
    };
    const std::vector<Case> cases{
        {1, QStringLiteral("3"), QStringLiteral("3 Rain"), 1, 1},
        {2, QStringLiteral("3 Rain"), timing, 2, 2},
        {3, timing, timing, 3, 2},
        // Numbers no style has read as the timing style.
        {0, timing, timing, 3, 2},
        {7, timing, timing, 3, 2},
    };
    const QUuid list = QUuid::createUuid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        {
            TextHandlerFixture<QLabLatestWidget, QLabLatestWidgetHandler> f(
                Condition::available(ConnectionStatus::connected()));
            auto object = f.widget->encode();
            object["style"] = c.stored;
            f.widget = QLabLatestWidget::decode(object, {}, std::nullopt);
            ASSERT_TRUE(f.widget);
            f.widget->connection()->setConnectionId(QUuid::createUuid());
            f.widget->setCueList(list);
            f.make();
            f.onQueue([&] { f.handler->update({{QLabCueType::audio, timed()}}, QStringLiteral("Main")); });
            EXPECT_EQ(f.text(), c.latest);
            EXPECT_TRUE(held(*f.host->sink).count(textSlot));
            EXPECT_EQ(f.widget->encode()["style"], c.latestWritten);
        }
        {
            TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
                Condition::available(ConnectionStatus::connected()));
            auto object = f.widget->encode();
            object["style"] = c.stored;
            f.widget = QLabPlayheadWidget::decode(object, {}, std::nullopt);
            ASSERT_TRUE(f.widget);
            f.widget->connection()->setConnectionId(QUuid::createUuid());
            f.widget->setCueList(list);
            f.make();
            f.onQueue([&] { f.handler->update(timed(), std::nullopt, QStringLiteral("Main")); });
            EXPECT_EQ(f.text(), c.playhead);
            EXPECT_TRUE(held(*f.host->sink).count(textSlot));
            EXPECT_EQ(f.widget->encode()["style"], c.playheadWritten);
        }
    }
    // The playhead has no number-only style to offer.
    EXPECT_EQ(QLabPlayheadWidget::allStyles(),
              (std::vector<QLabPlayheadStyle>{QLabPlayheadStyle::numberName, QLabPlayheadStyle::numberNameTiming,
                                              QLabPlayheadStyle::custom}));
}

// A new latest or playhead widget shows the timing style, and its custom
// style starts from the same five pieces, a space between each two.
TEST(QLabSingleCueWidgets, NewWidgetsStartWithTheTimingStyle) {
    using C = QLabLatestCustomComponent;
    std::vector<std::int64_t> nine;
    for (const auto piece : {C::number, C::delimiterSpace, C::name, C::delimiterSpace, C::preWait,
                             C::delimiterSpace, C::duration, C::delimiterSpace, C::postWait})
        nine.push_back(static_cast<std::int64_t>(piece));
    const auto check = [&](auto widget, std::int64_t style, const char* name) {
        SCOPED_TRACE(name);
        const auto object = widget->encode();
        EXPECT_EQ(object["style"], style);
        EXPECT_EQ(object["styleCustomStyleComponents"].template get<std::vector<std::int64_t>>(), nine);
        EXPECT_EQ(widget->makeFormatterText(), QStringLiteral("%05 %06 %08 %09 %10"));
    };
    const auto box = QSizeF(300, 60);
    check(QLabLatestWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true), 3, "latest");
    check(QLabPlayheadWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true), 2, "playhead");

    TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
        Condition::available(ConnectionStatus::connected()));
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    f.onQueue([&] { f.handler->update(timed(), std::nullopt, QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("3 Rain (-00:02.00) 01:15.50 00:01.25"));
}

// A list without a cue of the type, a playhead on no cue: the warning, not
// an empty template, between the icons of a cue without type or mode.
TEST(QLabSingleCueWidgets, NoCueShowsTheKindsWarning) {
    {
        RowFixture f;
        f.widget->setStyle(QLabLatestStyle::numberName);
        f.make();
        f.push(timed());
        ASSERT_EQ(f.text(), QStringLiteral("3 Rain"));
        f.push(std::nullopt);
        EXPECT_EQ(f.text(), localized("WIDGET_QLAB_NO_LATEST_WARNING"));
        const auto layers = f.layers();
        EXPECT_EQ(slotsOf(layers), (std::vector<std::uint16_t>{modeSlot, textSlot, typeSlot}));
        EXPECT_EQ(layers.at(typeSlot)->image, typeIcon(*f.widget, std::nullopt));
        // An edit of the looks waits for the next push, which brings the warning back.
        f.widget->setStyle(QLabLatestStyle::number);
        f.reconfigure();
        EXPECT_EQ(f.text(), widgetWaitingText());
        f.push(std::nullopt);
        EXPECT_EQ(f.text(), localized("WIDGET_QLAB_NO_LATEST_WARNING"));
    }
    TextHandlerFixture<QLabPlayheadWidget, QLabPlayheadWidgetHandler> f(
        Condition::available(ConnectionStatus::connected()));
    f.widget->setCueList(QUuid::createUuid());
    f.make();
    f.onQueue([&] { f.handler->update(std::nullopt, timed(), QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), localized("WIDGET_QLAB_NO_PLAYHEAD_WARNING"));
    EXPECT_EQ(held(*f.host->sink).at(typeSlot)->image, typeIcon(*f.widget, std::nullopt));
    // The cue before the playhead is there.
    f.widget->setPrevious(true);
    f.reconfigure();
    f.onQueue([&] { f.handler->update(std::nullopt, timed(), QStringLiteral("Main")); });
    EXPECT_EQ(f.text(), QStringLiteral("3 Rain (-00:02.00) 01:15.50 00:01.25"));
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

    auto playhead = QLabPlayheadWidget::make(true, QPointF(), QSizeF(300, 60), WidgetAlignment::topLeading, true);
    playhead->setPrevious(true);
    playhead->setCueList(QUuid::createUuid());
    playhead->setShowContinueModeIcon(false);
    const auto again = QLabPlayheadWidget::decode(playhead->encode(), {}, std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->values(), playhead->values());
    EXPECT_TRUE(again->showTypeIcon());
    EXPECT_FALSE(again->showContinueModeIcon());
}

// A cue list that is no UUID is refused like any other unreadable value,
// by each of the three kinds that follow a list.
TEST(QLabSingleCueWidgets, AListIdThatIsNoUuidIsRefused) {
    const auto box = QSizeF(300, 60);
    const auto check = [](nlohmann::ordered_json object, auto decode, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(decode(object));
        for (const char* text : {"not a uuid", "", "a1d38eab-406d-4bd9-bf5e"}) {
            object["cueList"] = text;
            EXPECT_THROW(decode(object), StoredValueError) << text;
        }
    };
    check(QLabLatestWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true)->encode(),
          [](const auto& o) { return QLabLatestWidget::decode(o, {}, std::nullopt); }, "latest");
    check(QLabPlayheadWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true)->encode(),
          [](const auto& o) { return QLabPlayheadWidget::decode(o, {}, std::nullopt); }, "playhead");
    check(QLabLatestElapsedWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true)->encode(),
          [](const auto& o) { return QLabLatestElapsedWidget::decode(o, {}, std::nullopt); }, "latest elapsed");
}

// Both icon switches are on for a new widget, written last, and required
// when read: a widget stored without one is refused.
TEST(QLabSingleCueWidgets, IconSwitchesAreStoredAndRequired) {
    const auto check = [](auto widget, auto decode, const char* name) {
        SCOPED_TRACE(name);
        auto object = widget->encode();
        EXPECT_EQ(object["showTypeIcon"], true);
        EXPECT_EQ(object["showContinueModeIcon"], true);
        auto last = object.end();
        EXPECT_EQ((--last).key(), "showContinueModeIcon");
        EXPECT_EQ((--last).key(), "showTypeIcon");
        widget->setShowTypeIcon(false);
        const auto read = decode(widget->encode());
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->showTypeIcon());
        EXPECT_TRUE(read->showContinueModeIcon());
        for (const char* key : {"showTypeIcon", "showContinueModeIcon"}) {
            auto without = object;
            without.erase(key);
            EXPECT_ANY_THROW(decode(without)) << key;
        }
    };
    const auto box = QSizeF(300, 60);
    check(QLabLatestWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true),
          [](const auto& o) { return QLabLatestWidget::decode(o, {}, std::nullopt); }, "latest");
    check(QLabPlayheadWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true),
          [](const auto& o) { return QLabPlayheadWidget::decode(o, {}, std::nullopt); }, "playhead");
    check(QLabLatestElapsedWidget::make(true, QPointF(), box, WidgetAlignment::topLeading, true),
          [](const auto& o) { return QLabLatestElapsedWidget::decode(o, {}, std::nullopt); }, "latest elapsed");
}

} // namespace

} // namespace kestrin::qlab_single_cue_widgets_test
