// The live Eos widget handlers: the text of each connection condition, the
// template filled from a cue, elapsed and previous times on a given clock,
// and layers handed over only for a changed text.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "families/eos/widgets/EosElapsedWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace kestrin::eos_widget_handler_test {
using namespace test;

namespace {

using Condition = WidgetHandlerConnectionCondition;
using SystemClock = std::chrono::system_clock;

// The composition model as a handler sees it: a probe sink with a slot for
// every handler, a condition the test sets, and whether the handler is
// still installed.
class FakeHost : public WidgetHandlerHost {
public:
    // Handed out again on each layerSink() call, so the layer counts the tests compare all come
    // from one probe.
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    // Atomic because the test flips it from its own thread while the handler may ask from the
    // widget handler queue.
    std::atomic<bool> installed{true};

    // Changes just the stored value. The handler goes on with the condition it last applied until
    // refreshConnectionCondition() makes it look this one up, which is what Fixture::apply does.
    void setCondition(Condition condition) {
        std::lock_guard lock(mutex_);
        condition_ = std::move(condition);
    }
    bool isInstalled(const WidgetHandler&) const override { return installed; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    // Gives the same condition for whatever connection id is asked, and counts the call so that a
    // test can tell when a refresh has reached the host.
    Condition connectionCondition(const QUuid&) const override {
        ++lookups;
        std::lock_guard lock(mutex_);
        return condition_;
    }
    // Mutable because the interface's look-up is const. Fixture::apply compares it with a value
    // taken earlier, so it must go up on every look-up and not be reset in between.
    mutable std::atomic<int> lookups{0};

private:
    mutable std::mutex mutex_;
    Condition condition_ = Condition::unassigned();
};

// One handler of either kind on a fake host, fed on the widget handler queue.
template <class H>
struct Fixture {
    // Declared before handler, so it is built first, as the constructor passes it on, and the
    // fixture gives up its handler before its host.
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<H> handler;

    // The sink gets an offset entry under the id from the settings, the same id the handler's
    // layers carry when they arrive. A handler built with other settings would have no slot here.
    explicit Fixture(const CueListWidgetHandlerSettings& settings) {
        handler = std::make_shared<H>(settings, Resolution(1920, 1080), host);
        host->sink->setCompositionHandlerOffsets({{settings.data.id, 0}}, false);
    }
    // Returns once the handler has taken the condition over, so a test can read the text on the
    // next line. Being an ASSERT in a helper, a failed wait ends this function but not the calling
    // test.
    void apply(Condition condition) {
        host->setCondition(condition);
        // Read before the refresh is asked for. Taken afterwards, it could already include the
        // look-up, and the wait below would then run out although the handler did its work.
        const int before = host->lookups;
        widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
        // The look-up runs on the main thread and queues the step that applies it.
        ASSERT_TRUE(spinUntil([&] { return host->lookups > before; }));
        // The look-up having happened is not enough: the step it queued must also run before the
        // text or the layer count means anything.
        drainWidgetQueue();
    }
    // Runs f on the widget handler queue, blocks until it has finished and passes its result back.
    // Handler calls in the tests go through here when they must not overlap with the handler's own
    // queued work.
    template <class F>
    auto onQueue(F&& f) {
        using R = decltype(f());
        // A void result needs its own branch, since a variable of type void cannot be declared or
        // assigned.
        if constexpr (std::is_void_v<R>) {
            widgetHandlerQueue()->sync(std::forward<F>(f));
        } else {
            // The result type must be default constructible, because the value is created here and
            // assigned from the queue.
            R result{};
            widgetHandlerQueue()->sync([&] { result = f(); });
            return result;
        }
    }
    QString text() {
        return onQueue([&] { return handler->text(); });
    }
    // Feeds the cue; true when the completion ran.
    bool update(std::optional<EosCue> cue) {
        // The completion writes to this local, so the queue is drained before the flag is read and
        // goes out of scope.
        std::atomic<bool> done{false};
        onQueue([&] { handler->update(std::move(cue), [&] { done = true; }); });
        drainWidgetQueue();
        return done;
    }
    // Draining first lets layers still on their way be counted. The count grows over the fixture's
    // life, so tests compare it with an earlier reading instead of a fixed number.
    std::size_t layers() {
        drainWidgetQueue();
        return host->sink->count();
    }
};

// Each call creates a new widget id and a new connection id, so two results do not describe the
// same widget. The position (100, 50) is relied on by the layer test, which expects the frame's
// top left corner there.
CueListWidgetHandlerSettings settingsWith(const QString& formatter, const QString& customLabel = {}, bool previous = false) {
    CueListWidgetHandlerSettings s;
    s.data = {QUuid::createUuid(), QPointF(100, 50), QSizeF(480, 240)};
    s.alignable = WidgetAlignableData{};
    s.format.formatterText = formatter;
    s.format.customLabel = customLabel;
    s.colors = WidgetPlatformColors::make({1, 1, 1, 1}, WidgetBackground::glow, {0, 0, 0, 1});
    s.connection = {QUuid::createUuid()};
    s.cueList = 1;
    // Matters to the elapsed handler: true shows how long the cue before ran, false the running
    // time of the current one.
    s.previous = previous;
    return s;
}

// The trailing Z in the strings makes the times UTC, so results do not depend on the machine's
// time zone. A string that does not parse gives an invalid QDateTime, not an error.
QDateTime at(const char* time) { return QDateTime::fromString(QString::fromUtf8(time), Qt::ISODateWithMs); }

// The default times describe a cue half done: 5000 ms long with 2500 ms left, which the cue
// handler shows as "2.5s 50%". The default receive time is fixed, so repeated calls give cues with
// the same start.
EosCue cueOf(QString number, QString label = {}, QString note = {}, std::int64_t duration = 5000,
             std::int64_t remaining = 2500, QDateTime received = at("2026-01-02T10:00:00.000Z")) {
    return EosCue{std::move(number), std::move(label), std::move(note), std::move(received), duration, remaining};
}

// Rounds to whole microseconds instead of truncating, as a value such as 3725.456 has no exact
// double and could otherwise land one microsecond short. Negative offsets give a time before the
// date.
SystemClock::time_point pointOf(const QDateTime& date, double plusSeconds = 0) {
    return SystemClock::time_point(std::chrono::milliseconds(date.toMSecsSinceEpoch())) +
           std::chrono::microseconds(std::llround(plusSeconds * 1e6));
}

// The statuses that share the "no connection" warning. Disabled is left out because it shows its
// own label; the names just mark which status a failure belongs to.
const std::vector<std::pair<const char*, ConnectionStatus>>& notConnected() {
    static const std::vector<std::pair<const char*, ConnectionStatus>> all{
        {"disconnected", ConnectionStatus::disconnected()},
        {"errors", ConnectionStatus::connectedErrors(QStringLiteral("timeout"))},
        {"initialized", ConnectionStatus::initialized()},
        {"listening", ConnectionStatus::listening()},
    };
    return all;
}

TEST(EosCueWidgetHandler, EachConnectionConditionHasItsText) {
    Fixture<EosCueWidgetHandler> f(settingsWith(QStringLiteral("Cue %05")));
    // Before any condition has been applied the handler shows the waiting text, even though the
    // host would already answer "unassigned".
    EXPECT_EQ(f.text(), widgetWaitingText());
    const auto cue = cueOf(QStringLiteral("12"));
    // Unassigned and disabled show their placeholder as soon as they are applied.
    f.apply(Condition::unassigned());
    EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_CONDITION_UNASSIGNED"));
    // A cue arriving while a placeholder is shown must still run its completion, or the caller
    // would wait for good, but it must not replace the placeholder.
    EXPECT_TRUE(f.update(cue));
    EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_CONDITION_UNASSIGNED"));
    // Disabled: the status's own label, with nothing around it.
    const QString disabledLabel = localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL");
    f.apply(Condition::available(ConnectionStatus::disabled()));
    EXPECT_EQ(f.text(), disabledLabel);
    f.update(cue);
    EXPECT_EQ(f.text(), disabledLabel);
    for (const auto& [name, status] : notConnected()) {
        f.apply(Condition::available(status));
        // These statuses do not change the text by themselves, so an update is needed to bring the
        // warning up. On the first pass it replaces the disabled label.
        f.update(cue);
        EXPECT_EQ(f.text(), EosCueWidgetHandler::noConnectionWarning()) << name;
    }
    f.apply(Condition::available(ConnectionStatus::connected()));
    // An empty cue on a working connection means that nothing is active, which has a warning
    // different from the one for a lost connection.
    f.update(std::nullopt);
    EXPECT_EQ(f.text(), EosCueWidgetHandler::noActiveWarning());
    f.update(cue);
    EXPECT_EQ(f.text(), QStringLiteral("Cue 12"));
    EXPECT_EQ(localized("WIDGET_EOS_NO_CONNECTION_WARNING"), EosCueWidgetHandler::noConnectionWarning());
    // If both warnings had the same wording, the comparisons above could not tell the two cases
    // apart.
    EXPECT_NE(EosCueWidgetHandler::noConnectionWarning(), EosCueWidgetHandler::noActiveWarning());
}

TEST(EosCueWidgetHandler, TheTemplateIsFilledFromTheCue) {
    const struct {
        const char* formatter;
        const char* customLabel;
        EosCue cue;
        const char* shown;
    } cases[] = {
        {"Q%05 %06 %07", "", cueOf("12", "Sunrise", "", 5000, 2500), "Q12 Sunrise 2.5s 50%"},
        {"%07", "", cueOf("1", "", "", 0, 0), "0.0s 100%"},
        {"%07", "", cueOf("1", "", "", 5000, 0), "5.0s 100%"},
        {"%07", "", cueOf("1", "", "", 5000, 5000), "0.0s 0%"},
        {"%08 / %09", "FOH %05", cueOf("3", "", "check the haze"), "check the haze / FOH %05"},
        // An empty result keeps the widget's box with one blank.
        {"%06", "", cueOf("4", ""), " "},
        {"", "", cueOf("4"), " "},
        // Values are not scanned again, unknown numbers and half tokens stay.
        {"%05%04%01%99%5 %", "", cueOf("%06", "label"), "%06%04%01%99%5 %"},
        {"no tokens", "", cueOf("9"), "no tokens"},
        {"%05 \xF0\x9F\x8E\xAD", "", cueOf("7.5"), "7.5 \xF0\x9F\x8E\xAD"},
    };
    for (const auto& c : cases) {
        // A new handler for each row, so no text or cue from the row before can make a wrong
        // result look right.
        Fixture<EosCueWidgetHandler> f(settingsWith(QString::fromUtf8(c.formatter), QString::fromUtf8(c.customLabel)));
        f.apply(Condition::available(ConnectionStatus::connected()));
        f.update(c.cue);
        EXPECT_EQ(f.text(), QString::fromUtf8(c.shown)) << c.formatter;
    }
}

TEST(EosCueWidgetHandler, ConsoleTextIsBoundedBeforeItIsDrawn) {
    Fixture<EosCueWidgetHandler> f(settingsWith(QStringLiteral("[%05|%06|%08]")));
    f.apply(Condition::available(ConnectionStatus::connected()));
    // Far above consoleTextLimit, and used for both number and label, to show that each field is
    // cut separately and not the filled template as a whole.
    const QString longLabel(100000, u'x');
    // A surrogate pair astride the limit is dropped whole.
    QString pairs = QString(consoleTextLimit - 1, u'a') + QString::fromUtf8("\xF0\x9F\x8E\xAD") + "tail";
    // The third value has limit - 1 letters followed by a character of two UTF-16 units. Cutting
    // at the limit would keep half of it, so the expected result is one unit shorter than the
    // limit.
    f.update(cueOf(longLabel, longLabel, pairs));
    const QString shown = f.text();
    // Drops the brackets of the template and splits at its bars, which works because none of the
    // three values contains a bar.
    const QStringList parts = shown.mid(1, shown.size() - 2).split(u'|');
    // Must stop the test on failure, as the indexing below needs three parts.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].size(), consoleTextLimit);
    EXPECT_EQ(parts[1].size(), consoleTextLimit);
    EXPECT_EQ(parts[2], QString(consoleTextLimit - 1, u'a'));
    EXPECT_EQ(boundedConsoleText(QStringLiteral("short")), QStringLiteral("short"));
}

TEST(EosCueWidgetHandler, OnlyAChangedTextHandsALayerOver) {
    Fixture<EosCueWidgetHandler> f(settingsWith(QStringLiteral("Cue %05 %07")));
    f.apply(Condition::available(ConnectionStatus::connected()));
    const std::size_t initial = f.layers(); // the render of the applied condition
    EXPECT_TRUE(f.update(cueOf("1")));
    EXPECT_EQ(f.layers(), initial + 1);
    // The same text again: the completion runs at once, nothing is drawn.
    EXPECT_TRUE(f.update(cueOf("1")));
    EXPECT_EQ(f.layers(), initial + 1);
    // Same cue with 1000 ms left instead of 2500: the text goes from "2.5s 50%" to "4.0s 80%", so
    // one more layer is due.
    EXPECT_TRUE(f.update(cueOf("1", "", "", 5000, 1000)));
    EXPECT_EQ(f.layers(), initial + 2);
    // Held in a local so that the reference to the last entry stays valid for the checks below.
    const auto entries = f.host->sink->entries();
    const auto& last = entries.back();
    EXPECT_EQ(last.id, f.handler->id());
    EXPECT_FALSE(last.layer->image.isNull());
    EXPECT_EQ(last.layer->frame.topLeft(), QPointF(100, 50));
    // Once replaced, the handler draws nothing but still lets its caller go on.
    f.host->installed = false;
    EXPECT_TRUE(f.update(cueOf("2")));
    EXPECT_EQ(f.layers(), initial + 2);
    // A reconfiguration shows the waiting text until the next update.
    f.host->installed = true;
    f.onQueue([&] { f.handler->configure(settingsWith(QStringLiteral("%06")), Resolution(3840, 2160)); });
    EXPECT_EQ(f.text(), widgetWaitingText());
    EXPECT_EQ(f.handler->formatterText(), QStringLiteral("%06"));
}

// Follows the widget's settings into a handler twice: once when it is created, and once through a
// change object applied to the handler that already exists.
TEST(EosCueWidgetHandler, TheWidgetBuildsAndReconfiguresItsHandler) {
    auto widget = EosCueWidget::make(true, QPointF(10, 20), QSizeF(300, 120), WidgetAlignment::center, true);
    widget->setStyle(EosCueWidget::Style::label);
    widget->setCueList(4);
    widget->setCustomLabel(QStringLiteral("Stage"));
    const auto host = std::make_shared<FakeHost>();
    const auto handler =
        std::dynamic_pointer_cast<EosCueWidgetHandler>(widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->cueList(), 4);
    // The style decides the template: label gives "%06" and, further down, progress gives "%07".
    // The custom label travels separately and is not merged into the template.
    EXPECT_EQ(handler->formatterText(), QStringLiteral("%06"));
    EXPECT_EQ(handler->formatterCustomLabel(), QStringLiteral("Stage"));
    // No connection was set on the widget, so the handler must carry the id that stands for
    // unassigned.
    EXPECT_EQ(handler->connectionId(), WidgetConnectionCommon::unassignedConnectionId());
    widget->setCueList(9);
    widget->setStyle(EosCueWidget::Style::progress);
    const auto change = widget->makeReconfiguration(widget->data(), Resolution(1920, 1080));
    EXPECT_EQ(change.widgetId, widget->id());
    // Applied on the widget handler queue, where the handler does its other work, and with sync so
    // that the checks below see the new values.
    widgetHandlerQueue()->sync([&] { change.apply(*handler); });
    EXPECT_EQ(handler->cueList(), 9);
    EXPECT_EQ(handler->formatterText(), QStringLiteral("%07"));
}

// ---- The elapsed handler ----

TEST(EosElapsedWidgetHandler, TicksShowTheRunningTimeInEachFormat) {
    // Token numbers differ between the two handlers: "%05" is the cue number in the cue handler
    // but minutes and seconds here. 3725.456 s is 62 min 5.456 s, so "%05" gives "62:05" without
    // wrapping at an hour, while "%07" gives "01:02:05". Hundredths are cut, not rounded: 5.999
    // shows "05.99".
    const auto start = at("2026-01-02T10:00:00.000Z");
    const struct {
        const char* formatter;
        double seconds;
        const char* shown;
    } cases[] = {
        {"%04", 3725.456, "3725.45"},
        {"%05", 3725.456, "62:05"},
        {"%06", 3725.456, "62:05.45"},
        {"%07", 3725.456, "01:02:05"},
        {"%08", 3725.456, "01:02:05.45"},
        {"%04 %05", 5.2, "05.20 00:05"},
        {"%04", 5.999, "05.99"},
        {"T: %06", 0, "T: 00:00.00"},
        // A clock set back shows zero.
        {"%04", -3, "00.00"},
        {"%03 %52 %09", 1, "%03 %52 label %04"},
    };
    for (const auto& c : cases) {
        Fixture<EosElapsedWidgetHandler> f(settingsWith(QString::fromUtf8(c.formatter), QStringLiteral("label %04")));
        f.apply(Condition::available(ConnectionStatus::connected()));
        // The receive time is what elapsed time is measured from; the zero duration and remaining
        // time play no part in the expected texts.
        f.update(cueOf("1", "", "", 0, 0, start));
        f.onQueue([&] { f.handler->tick(pointOf(start, c.seconds)); });
        EXPECT_EQ(f.text(), QString::fromUtf8(c.shown)) << c.formatter << " " << c.seconds;
    }
}

TEST(EosElapsedWidgetHandler, TicksRenderOnlyWhenTheTextChanges) {
    const auto start = at("2026-01-02T10:00:00.000Z");
    Fixture<EosElapsedWidgetHandler> f(settingsWith(QStringLiteral("%05")));
    f.apply(Condition::available(ConnectionStatus::connected()));
    EXPECT_TRUE(f.update(cueOf("1", "", "", 0, 0, start)));
    const std::size_t before = f.layers();
    // The offsets run from 2 s to 2 + 99 * 0.009 = 2.891 s. All of them read "00:02", so a hundred
    // ticks may add just one layer; the tick at 3 s adds the second.
    for (int i = 0; i < 100; ++i) f.onQueue([&] { f.handler->tick(pointOf(start, 2 + i * 0.009)); });
    EXPECT_EQ(f.text(), QStringLiteral("00:02"));
    EXPECT_EQ(f.layers(), before + 1);
    f.onQueue([&] { f.handler->tick(pointOf(start, 3)); });
    EXPECT_EQ(f.layers(), before + 2);
    // The list stops reporting an active cue.
    f.update(std::nullopt);
    // Without an active cue a later tick must bring up the warning and not go on counting to
    // "00:04".
    f.onQueue([&] { f.handler->tick(pointOf(start, 4)); });
    EXPECT_EQ(f.text(), EosElapsedWidgetHandler::noActiveWarning());
}

TEST(EosElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRan) {
    const auto a = at("2026-01-02T10:00:00.000Z");
    // 65.5 s after the first start, which is the running time expected for cue 1 and is shown as
    // "01:05.50".
    const auto b = at("2026-01-02T10:01:05.500Z");
    Fixture<EosElapsedWidgetHandler> f(
        settingsWith(localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": %06", {}, true));
    f.apply(Condition::available(ConnectionStatus::connected()));
    // The first cue after creation gives no previous time.
    EXPECT_TRUE(f.update(cueOf("1", "", "", 0, 0, a)));
    EXPECT_EQ(f.text(), EosElapsedWidgetHandler::noPreviousWarning());
    EXPECT_FALSE(f.handler->previousTime());
    f.update(cueOf("2", "", "", 0, 0, b));
    ASSERT_TRUE(f.handler->previousTime());
    EXPECT_DOUBLE_EQ(*f.handler->previousTime(), 65.5);
    EXPECT_EQ(f.text(), localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": 01:05.50");
    // The same start again changes nothing and draws nothing.
    const std::size_t drawn = f.layers();
    // The start time decides whether a cue is new; the changed label does not. Were this taken as
    // a new cue, the previous time would become b - b = 0.
    f.update(cueOf("2", "new label", "", 0, 0, b));
    EXPECT_DOUBLE_EQ(*f.handler->previousTime(), 65.5);
    EXPECT_EQ(f.layers(), drawn);
    // Ticks are ignored in this mode.
    f.onQueue([&] { f.handler->tick(pointOf(b, 30)); });
    EXPECT_EQ(f.layers(), drawn);
    // Not connected replaces the time in this mode too.
    f.apply(Condition::available(ConnectionStatus::listening()));
    f.update(cueOf("2", "", "", 0, 0, b));
    EXPECT_EQ(f.text(), EosElapsedWidgetHandler::noConnectionWarning());
}

// A console that goes away sends nothing more: the condition change alone
// must replace what the widget shows, and bring it back on reconnection.
// Only an unassigned or disabled connection replaces the text on its own;
// any other condition waits for the next update.
TEST(EosWidgetHandlers, AConditionChangeReplacesTheTextOnlyForAPlaceholder) {
    const auto disabled = Condition::available(ConnectionStatus::disabled());
    const auto connected = Condition::available(ConnectionStatus::connected());
    const auto lost = Condition::available(ConnectionStatus::disconnected());
    {
        // Walks one handler through losing, disabling and regaining its connection, checking the
        // text before and after each update.
        Fixture<EosCueWidgetHandler> f(settingsWith(QStringLiteral("Cue %05")));
        f.apply(connected);
        f.update(cueOf(QStringLiteral("12")));
        EXPECT_EQ(f.text(), QStringLiteral("Cue 12"));
        f.apply(lost);
        EXPECT_EQ(f.text(), QStringLiteral("Cue 12"));
        // The very same cue as before: an update must look at the condition again even if the cue
        // has not changed.
        f.update(cueOf(QStringLiteral("12")));
        EXPECT_EQ(f.text(), EosCueWidgetHandler::noConnectionWarning());
        f.apply(disabled);
        EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL"));
        // Reconnecting alone leaves the disabled label in place. The cue text returns with the
        // next update.
        f.apply(connected);
        EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL"));
        f.update(cueOf(QStringLiteral("13")));
        EXPECT_EQ(f.text(), QStringLiteral("Cue 13"));
        f.apply(Condition::unassigned());
        EXPECT_EQ(f.text(), Condition::unassigned().placeholderText());
    }
    {
        const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
        Fixture<EosElapsedWidgetHandler> f(settingsWith(title + ": %06", {}, true));
        f.apply(connected);
        f.update(cueOf("1", "", "", 0, 0, at("2026-01-02T10:00:00.000Z")));
        f.update(cueOf("2", "", "", 0, 0, at("2026-01-02T10:01:05.500Z")));
        EXPECT_EQ(f.text(), title + ": 01:05.50");
        f.apply(lost);
        EXPECT_EQ(f.text(), title + ": 01:05.50");
        f.apply(disabled);
        EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL"));
        f.apply(connected);
        EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL"));
        // The same start as the last cue, so nothing new is measured. That 65.5 s is shown again
        // proves that the previous time outlived both the lost and the disabled condition.
        f.update(cueOf("2", "", "", 0, 0, at("2026-01-02T10:01:05.500Z")));
        EXPECT_EQ(f.text(), title + ": 01:05.50");
    }
}

TEST(EosElapsedWidgetHandler, TheRefreshedRunningStateIsKept) {
    const auto start = at("2026-01-02T10:00:00.000Z");
    Fixture<EosElapsedWidgetHandler> f(settingsWith(QStringLiteral("P: %04"), {}, true));
    f.apply(Condition::available(ConnectionStatus::connected()));
    // Gives the handler a last cue start and a previous time from outside. The update below has
    // the same start and so counts as the same cue, keeping 12.5; with another start the previous
    // time would be measured anew.
    f.onQueue([&] { f.handler->setRunningState(start, 12.5); });
    f.update(cueOf("5", "", "", 0, 0, start));
    EXPECT_EQ(f.handler->lastCue(), start);
    EXPECT_DOUBLE_EQ(*f.handler->previousTime(), 12.5);
    EXPECT_EQ(f.text(), QStringLiteral("P: 12.50"));
}

TEST(EosElapsedWidgetHandler, AnEndedCueRunsUntilTheClockSaysSo) {
    const auto start = at("2026-01-02T10:00:00.000Z");
    Fixture<EosElapsedWidgetHandler> f(settingsWith(QStringLiteral("%04")));
    // An ended cue brings no next start to subtract from, so the handler asks this clock. The
    // lambda refers to start, which is declared before the fixture and therefore outlives the
    // handler.
    f.handler->setClock([&] { return pointOf(start, 30.25); });
    f.apply(Condition::available(ConnectionStatus::connected()));
    f.update(cueOf("1", "", "", 0, 0, start));
    // Ending the cue clears the last cue and stores clock minus start, 30.25 s, as the previous
    // time, although this handler is not in previous mode.
    f.update(std::nullopt);
    EXPECT_FALSE(f.handler->lastCue());
    ASSERT_TRUE(f.handler->previousTime());
    EXPECT_DOUBLE_EQ(*f.handler->previousTime(), 30.25);
    f.onQueue([&] { f.handler->tick(pointOf(start, 31)); });
    EXPECT_EQ(f.text(), EosElapsedWidgetHandler::noActiveWarning());
}

TEST(EosElapsedWidgetHandler, ConditionsReplaceTheTime) {
    const auto start = at("2026-01-02T10:00:00.000Z");
    Fixture<EosElapsedWidgetHandler> f(settingsWith(QStringLiteral("%04")));
    // Fed once, before any condition is applied, and not again. The "02.00" after reconnection and
    // the last check of lastCue() both depend on the handler keeping this start throughout.
    f.update(cueOf("1", "", "", 0, 0, start));
    for (const auto& [name, status] : notConnected()) {
        f.apply(Condition::available(status));
        // In this mode a tick is enough to bring up the warning; no further cue has to arrive.
        f.onQueue([&] { f.handler->tick(pointOf(start, 1)); });
        EXPECT_EQ(f.text(), EosElapsedWidgetHandler::noConnectionWarning()) << name;
    }
    // Disabled shows its label as soon as it is applied, before any tick.
    const QString disabledLabel = localized("CONNECTION_COMMON_STATUS_DISABLED_LABEL");
    f.apply(Condition::available(ConnectionStatus::disabled()));
    EXPECT_EQ(f.text(), disabledLabel);
    // A tick must not write a running time over the disabled label.
    f.onQueue([&] { f.handler->tick(pointOf(start, 2)); });
    EXPECT_EQ(f.text(), disabledLabel);
    f.apply(Condition::unassigned());
    EXPECT_EQ(f.text(), localized("CONNECTION_COMMON_CONDITION_UNASSIGNED"));
    f.apply(Condition::available(ConnectionStatus::connected()));
    // The first tick after reconnection counts from the kept start: 2 s later gives "02.00".
    f.onQueue([&] { f.handler->tick(pointOf(start, 2)); });
    EXPECT_EQ(f.text(), QStringLiteral("02.00"));
    // An empty template shows one blank.
    f.onQueue([&] { f.handler->configure(settingsWith(QString()), Resolution(1920, 1080)); });
    f.onQueue([&] { f.handler->tick(pointOf(start, 3)); });
    EXPECT_EQ(f.text(), QStringLiteral(" "));
    // Reconfiguring replaced the template but must not forget the running cue, or the time would
    // be lost until the next one starts.
    EXPECT_EQ(f.handler->lastCue(), start);
}

} // namespace

} // namespace kestrin::eos_widget_handler_test
