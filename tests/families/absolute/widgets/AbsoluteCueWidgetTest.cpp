// The Absolute cue widget: templates and subtitles of its styles, the typed
// playbacks, its stored form, and its live handler's texts for each
// connection condition and cue.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "families/absolute/widgets/AbsoluteCueWidget.h"
#include "families/absolute/widgets/AbsoluteCueWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace kestrin::absolute_cue_widget_test {
using namespace test;

namespace {

using Style = AbsoluteCueWidget::Style;
using Condition = WidgetHandlerConnectionCondition;

// Expected texts are looked up by key like the widget's own, so the tests hold whatever the
// wording of the translation.
QString l(const char* key) { return localized(key); }

// The tests rely on the defaults of this widget: the cue number and playbacks style, stored as 1,
// and the playbacks 1 to 4.
std::shared_ptr<AbsoluteCueWidget> newWidget() {
    return AbsoluteCueWidget::make(true, QPointF(10, 20), QSizeF(300, 60), WidgetAlignment::topLeading, true);
}

TEST(AbsoluteCueWidget, StylesGiveTheirTemplatesAndSubtitles) {
    const QString c = l("WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE");
    const QString q = l("WIDGET_ABSOLUTE_COMPONENT_FULL_Q_TITLE");
    const QString n = l("WIDGET_ABSOLUTE_COMPONENT_FULL_CURRENT_CUE_NUMBER");
    const QString lb = l("WIDGET_ABSOLUTE_COMPONENT_FULL_CURRENT_CUE_LABEL");
    const QString p = l("WIDGET_ABSOLUTE_COMPONENT_FULL_PLAYBACK_STATES");
    struct Case {
        Style style;
        QString formatter;
        QString subtitle;
    };
    // A subtitle is the template with the localized piece names in place of %03, %04 and %05. The
    // cue styles put a space between title and number, while the Q styles join the two directly.
    const Case cases[] = {
        {Style::currentCueNumberPlaybacks, c + " %03 %05", c + " " + n + " " + p},
        {Style::currentQNumberPlaybacks, q + "%03 %05", q + n + " " + p},
        {Style::currentCueNumberLabelPlaybacks, c + " %03 %04 %05", c + " " + n + " " + lb + " " + p},
        {Style::currentQNumberLabelPlaybacks, q + "%03 %04 %05", q + n + " " + lb + " " + p},
    };
    auto widget = newWidget();
    for (const auto& k : cases) {
        widget->setStyle(k.style);
        EXPECT_EQ(widget->makeFormatterText(), k.formatter) << static_cast<int>(k.style);
        EXPECT_EQ(widget->common().listSubtitle(), k.subtitle) << static_cast<int>(k.style);
    }
    // The default custom pieces make the number-label-playbacks template.
    widget->setStyle(Style::custom);
    EXPECT_EQ(widget->makeFormatterText(), c + " %03 %04 %05");
    // For the custom style the widget's own list subtitle differs from the fixed style name that
    // the static subtitle() gives.
    EXPECT_NE(widget->common().listSubtitle(), AbsoluteCueWidget::subtitle(Style::custom));
    EXPECT_EQ(AbsoluteCueWidget::subtitle(Style::custom), l("WIDGET_COMMON_STYLE_CUSTOM"));
}

TEST(AbsoluteCueWidget, TypedPlaybacksAreTheDigitRunsEachOnce) {
    // In "4, 2;4x7" the runs are 4, 2, 4 and 7; the second 4 is dropped and the order of first
    // appearance stays. A minus sign is just a separator, so "-5" gives 5. The long run of nines
    // does not fit 64 bits and is left out without losing the 3 after it. Digits of other scripts
    // do not count.
    const std::pair<const char*, std::vector<std::int64_t>> cases[] = {
        {"4, 2;4x7", {4, 2, 7}}, {"", {}}, {"1-3", {1, 3}}, {"-5", {5}}, {"007", {7}},
        {"99999999999999999999,3", {3}}, {"١٢", {}},
    };
    for (const auto& [text, numbers] : cases) EXPECT_EQ(parsePlaybacksText(QString::fromUtf8(text)), numbers) << text;

    auto widget = newWidget();
    SignalCount changes(widget.get(), &AbsoluteCueWidget::playbacksChanged);
    widget->setPlaybacksString(QStringLiteral("4, 2;4x7"));
    EXPECT_EQ(widget->playbacks(), (std::vector<std::int64_t>{4, 2, 7}));
    // The text is kept as it was typed, separators and the repeated 4 included, beside the parsed
    // list.
    EXPECT_EQ(widget->playbacksString(), QStringLiteral("4, 2;4x7"));
    widget->setPlaybacksString(QStringLiteral("4 2 7"));
    // "4 2 7" parses to the same list as the text before it, so the second call does not signal a
    // change.
    EXPECT_EQ(changes.count(), 1);
}

TEST(AbsoluteCueWidget, TheStoredFormReadsBackAndRefusesRepeatedPlaybacks) {
    auto widget = newWidget();
    const auto json = widget->encode();
    EXPECT_EQ(json.at("style"), 1);
    EXPECT_EQ(json.at("playbacks"), nlohmann::ordered_json::array({1, 2, 3, 4}));
    // These are the pieces behind the custom template checked above: title 1, number 3, label 4
    // and playbacks 5, with 104 as the space between them.
    EXPECT_EQ(json.at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 104, 3, 104, 4, 104, 5}));
    EXPECT_EQ(json.at("textFont"), 1);
    EXPECT_EQ(json.at("textBackgroundStyle"), 2);
    EXPECT_EQ(json.at("fontSizeValue"), 27);

    // Raw values that name no style, here 0 and 42, fall back to the cue number and playbacks
    // style instead of failing the read; 9999 is the custom style.
    for (const auto& [raw, style] : std::vector<std::pair<int, Style>>{
             {0, Style::currentCueNumberPlaybacks}, {42, Style::currentCueNumberPlaybacks}, {9999, Style::custom}}) {
        auto changed = json;
        changed["style"] = raw;
        EXPECT_EQ(AbsoluteCueWidget::decode(changed, {}, std::nullopt)->style(), style) << raw;
    }
    auto read = json;
    // Given out of order to show that reading does not sort. The stored form has no typed text, so
    // the string is rebuilt as "9,3", with a comma and no space.
    read["playbacks"] = {9, 3};
    const auto decoded = AbsoluteCueWidget::decode(read, {}, std::nullopt);
    EXPECT_EQ(decoded->playbacksString(), QStringLiteral("9,3"));
    // An ordered_json dump keeps the order of the keys, so comparing the texts also covers key
    // order and fields added or lost on the way.
    EXPECT_EQ(decoded->encode().dump(), read.dump());

    // Each of these fields is required. An unknown style number is tolerated, but a missing style
    // is not.
    for (const char* missing : {"customLabel", "playbacks", "style"}) {
        auto without = json;
        without.erase(missing);
        EXPECT_THROW(AbsoluteCueWidget::decode(without, {}, std::nullopt), StoredValueError) << missing;
    }
    // Repeats are dropped from typed text but make a stored widget unreadable.
    auto repeated = json;
    repeated["playbacks"] = {1, 1};
    EXPECT_THROW(AbsoluteCueWidget::decode(repeated, {}, std::nullopt), StoredValueError);
}

// Plays the composition's part for one handler: it reports the handler as installed, hands out a
// probe as the layer sink, and answers with the condition the test has set. The mutex lets the
// test change the condition while a lookup may run on another thread.
class FakeHost : public WidgetHandlerHost {
public:
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    void setCondition(Condition condition) {
        std::lock_guard lock(mutex_);
        condition_ = std::move(condition);
    }
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    Condition connectionCondition(const QUuid&) const override {
        // The count goes up before the condition is read, and apply() uses it to see that a lookup
        // has taken place.
        ++lookups;
        std::lock_guard lock(mutex_);
        return condition_;
    }
    mutable std::atomic<int> lookups{0};

private:
    mutable std::mutex mutex_;
    Condition condition_ = Condition::unassigned();
};

// Builds a cue labelled "Open" with the given playback states. Without the last argument there is
// no pending cue at all; an empty string gives a pending cue whose number is empty, which the
// handler treats differently.
AbsoluteCueProvider provider(const char* number, std::vector<std::pair<std::int64_t, AbsolutePlaybackInfo::State>> states,
                             std::optional<const char*> pending = std::nullopt) {
    AbsoluteInfo info;
    info.currentCue.number = QString::fromUtf8(number);
    info.currentCue.label = QStringLiteral("Open");
    AbsolutePlayback table;
    for (const auto& [n, s] : states) table.playbacks.emplace_back(n, AbsolutePlaybackInfo{s});
    info.currentCue.playback = table;
    if (pending) info.pendingCue = AbsoluteCue{QString::fromUtf8(*pending), QStringLiteral("Next"), std::nullopt};
    return AbsoluteCueProvider::make(info, nullptr, AbsoluteTime{});
}

// Joins a handler to the fake host. Its helpers reach the handler through the widget handler queue
// and wait for it, so a test can check the result right after the call.
struct HandlerFixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<AbsoluteCueWidget> widget = newWidget();
    std::shared_ptr<AbsoluteCueWidgetHandler> handler;

    HandlerFixture() {
        // A fresh id is enough, since the fake host answers the same for every connection.
        widget->connection()->setConnectionId(QUuid::createUuid());
        handler = std::dynamic_pointer_cast<AbsoluteCueWidgetHandler>(
            widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
    }
    // The condition is set and the count noted before the refresh, so the lookup it causes cannot
    // be missed. The wait is needed because the lookup may come after sync has returned, and the
    // drain then lets queued work finish.
    void apply(Condition condition) {
        host->setCondition(condition);
        const int before = host->lookups;
        widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
        ASSERT_TRUE(spinUntil([&] { return host->lookups > before; }));
        drainWidgetQueue();
    }
    // The change is built from the widget's present data on the test thread and applied to the
    // handler on its queue.
    void reconfigure() {
        auto change = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
        widgetHandlerQueue()->sync([&] { change.apply(*handler); });
    }
    QString text() {
        QString out;
        widgetHandlerQueue()->sync([&] { out = handler->text(); });
        return out;
    }
    void update(const AbsoluteCueProvider& cue) {
        widgetHandlerQueue()->sync([&] { handler->update(cue); });
        drainWidgetQueue();
    }
};

TEST(AbsoluteCueWidgetHandler, FillsTheTemplateWhileTheConnectionIsUsable) {
    HandlerFixture f;
    const QString running = l("WIDGET_ABSOLUTE_PLAYBACK_STATE_RUNNING_LABEL");
    // With no condition and no cue yet, the handler shows the waiting text.
    EXPECT_EQ(f.text(), widgetWaitingText());
    EXPECT_EQ(f.handler->observedPlaybacks(), (std::vector<std::int64_t>{1, 2, 3, 4}));

    f.apply(Condition::available(ConnectionStatus::listening()));
    f.update(provider("5", {{1, AbsolutePlaybackInfo::State::running}}));
    const QString c = l("WIDGET_ABSOLUTE_COMPONENT_FULL_CUE_TITLE");
    // Playbacks 2 to 4 are observed but not in the cue's table, so they are listed as Unknown
    // instead of being left out.
    EXPECT_EQ(f.text(), c + " 5 1: " + running + ", 2: Unknown, 3: Unknown, 4: Unknown");
    const auto drawn = f.host->sink->count();
    f.update(provider("5", {{1, AbsolutePlaybackInfo::State::running}}));
    // An update that leaves the text as it was draws nothing new.
    EXPECT_EQ(f.host->sink->count(), drawn);

    // Pending pieces: the warning without a pending cue, nothing for an empty number.
    widgetHandlerQueue()->sync([&] {
        EXPECT_EQ(f.handler->componentValue(6, provider("5", {})), AbsoluteCueWidgetHandler::noPendingWarning());
        EXPECT_EQ(f.handler->componentValue(7, provider("5", {})), AbsoluteCueWidgetHandler::noPendingWarning());
        EXPECT_EQ(f.handler->componentValue(6, provider("5", {}, "")), QString());
        // Piece 1 is the title, which takes no value from the cue. That gives nullopt, as distinct
        // from the empty string of an empty pending number.
        EXPECT_EQ(f.handler->componentValue(1, provider("5", {})), std::nullopt);
    });
    // A cue number from the network is drawn as it is, "%" sequences included.
    f.update(provider("%05 %08", {{2, AbsolutePlaybackInfo::State::stopped}}));
    // Filling the template by repeated replacement would turn the "%05" inside the number into the
    // playback list. Playback 1 is Unknown here because this cue reports just playback 2.
    EXPECT_TRUE(f.text().startsWith(c + " %05 %08 1: Unknown"));
}

TEST(AbsoluteCueWidgetHandler, AUnusableConnectionShowsItsPlaceholderUntilTheNextCue) {
    HandlerFixture f;
    // An available connection still carries a status. With the disabled one it is not usable, and
    // the placeholder takes the place of the waiting text.
    f.apply(Condition::available(ConnectionStatus::disabled()));
    const QString placeholder = Condition::available(ConnectionStatus::disabled()).placeholderText();
    EXPECT_EQ(f.text(), placeholder);
    f.update(provider("5", {{1, AbsolutePlaybackInfo::State::running}}));
    // The cue that arrives meanwhile does not replace the placeholder.
    EXPECT_EQ(f.text(), placeholder);
    // Usable again: the placeholder stays, the cue that met it does not come back.
    f.apply(Condition::available(ConnectionStatus::listening()));
    EXPECT_EQ(f.text(), placeholder);
    // Reconfigured: waiting until the connection delivers again, whatever the condition.
    f.reconfigure();
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.apply(Condition::available(ConnectionStatus::listening()));
    EXPECT_EQ(f.text(), widgetWaitingText());
    f.update(provider("6", {{1, AbsolutePlaybackInfo::State::running}}));
    // Matches the number 6 and the start of the playback list, enough to tell this cue from the 5
    // delivered earlier.
    EXPECT_TRUE(f.text().contains(QStringLiteral(" 6 1: ")));

    f.apply(Condition::unassigned());
    // Losing the connection replaces a drawn cue at once, without a reconfiguration.
    EXPECT_EQ(f.text(), Condition::unassigned().placeholderText());
}

} // namespace

} // namespace kestrin::absolute_cue_widget_test
