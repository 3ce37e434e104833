// The Absolute elapsed widget: its templates, its stored form, and its
// handler's running and previous times from the playbacks' start times.
#include "models/layout/LayoutTestSupport.h"

#include "foundation/LocalizedStringResource.h"
#include "families/absolute/widgets/AbsoluteElapsedWidget.h"
#include "families/absolute/widgets/AbsoluteElapsedWidgetHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kestrin::absolute_elapsed_widget_test {
using namespace test;

namespace {

using namespace std::chrono_literals;
using Style = AbsoluteElapsedWidget::Style;
using Condition = WidgetHandlerConnectionCondition;
using State = AbsolutePlaybackInfo::State;

// Defaults the tests build on: elapsed mode, seconds and hundredths, and the playbacks 1 to 4.
std::shared_ptr<AbsoluteElapsedWidget> newWidget() {
    return AbsoluteElapsedWidget::make(true, QPointF(0, 0), QSizeF(300, 60), WidgetAlignment::topLeading, true);
}

TEST(AbsoluteElapsedWidget, TemplatesFollowTheModeAndTheStoredFormReadsBack) {
    auto widget = newWidget();
    const QString elapsed = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE");
    const QString previous = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE");
    EXPECT_EQ(widget->makeFormatterText(), elapsed + ": %02");
    // The subtitle names the time format where the template has %02.
    EXPECT_EQ(widget->common().listSubtitle(),
              elapsed + ": " + localized("WIDGET_COMMON_COMPONENT_FULL_TIME_FORMAT_SSFF"));
    auto json = widget->encode();
    EXPECT_EQ(json.at("styleCustomStyleComponents"), nlohmann::ordered_json::array({1, 103, 104, 2}));
    EXPECT_EQ(json.at("previous"), false);
    EXPECT_EQ(json.at("playbacks"), nlohmann::ordered_json::array({1, 2, 3, 4}));

    widget->setPrevious(true);
    EXPECT_EQ(widget->makeFormatterText(), previous + ": %02");
    // Switching the mode also swaps the title among the stored custom pieces, 1 for 51, although
    // the widget's style is not the custom one.
    EXPECT_EQ(widget->encode().at("styleCustomStyleComponents"), nlohmann::ordered_json::array({51, 103, 104, 2}));
    widget->setStyle(Style::elapsedhhmmssff);
    // The mode picks the title and the style picks the time piece, so a new style keeps the
    // previous title.
    EXPECT_EQ(widget->makeFormatterText(), previous + ": %06");

    json = widget->encode();
    // An unknown style falls back to seconds and hundredths, and the fallback leaves the mode as
    // stored. A missing mode, further down, makes the widget unreadable.
    json["style"] = 42;
    const auto decoded = AbsoluteElapsedWidget::decode(json, {}, std::nullopt);
    EXPECT_EQ(decoded->style(), Style::elapsedssff);
    EXPECT_TRUE(decoded->previous());
    json.erase("previous");
    EXPECT_THROW(AbsoluteElapsedWidget::decode(json, {}, std::nullopt), StoredValueError);
}

// A host whose connection is listening at each lookup. The lookup count is the one thing that
// changes, and being atomic it needs no lock.
class FakeHost : public WidgetHandlerHost {
public:
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    Condition connectionCondition(const QUuid&) const override {
        ++lookups;
        return Condition::available(ConnectionStatus::listening());
    }
    mutable std::atomic<int> lookups{0};
};

// Lists each playback as running and, separately, with the time it was received, which is the
// start the handler counts from.
AbsoluteCueProvider started(std::vector<std::pair<std::int64_t, AbsoluteTime>> starts) {
    AbsoluteCueProvider cue;
    for (const auto& [n, t] : starts) {
        cue.playbacks.emplace_back(n, AbsolutePlaybackInfo{State::running});
        cue.playbacksReceived.emplace_back(n, t);
    }
    return cue;
}

// A handler that watches playbacks 1 and 2 and takes its time from a field the test sets. The
// handler's clock holds a pointer to this object, so the fixture must stay where it was built and
// must not be copied.
struct Fixture {
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<AbsoluteElapsedWidget> widget = newWidget();
    std::shared_ptr<AbsoluteElapsedWidgetHandler> handler;
    AbsoluteTime now{100s};

    explicit Fixture(bool previous) {
        // Mode, playbacks and connection are set before makeHandler, because the handler is built
        // from the data the widget has at that moment.
        widget->setPrevious(previous);
        widget->setPlaybacksString(QStringLiteral("1,2"));
        widget->connection()->setConnectionId(QUuid::createUuid());
        handler = std::dynamic_pointer_cast<AbsoluteElapsedWidgetHandler>(
            widget->makeHandler(widget->data(), Resolution(1920, 1080), host));
        handler->setClock([this] { return now; });
        host->sink->setCompositionHandlerOffsets({{widget->id(), 0}}, false);
        const int before = host->lookups;
        widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
        // An EXPECT, since an ASSERT returns from the function and cannot be used in a
        // constructor.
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
    QString tick() {
        // The wall clock time passed here does not enter the expected texts; those follow from the
        // time in now.
        onQueue([&] { handler->tick(std::chrono::system_clock::now()); });
        return text();
    }
};

TEST(AbsoluteElapsedWidgetHandler, CountsFromTheLatestObservedStart) {
    Fixture f(false);
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE") + ": ";
    // Without an observed start there is nothing to count from, and a tick shows the warning.
    EXPECT_EQ(f.tick(), AbsoluteElapsedWidgetHandler::noActiveWarning());
    // Playback 3 is not observed; 2 started last.
    f.onQueue([&] { f.handler->update(started({{1, AbsoluteTime{90s}}, {2, AbsoluteTime{95s}}, {3, AbsoluteTime{99s}}})); });
    f.now = AbsoluteTime{100s} + 1234ms;
    // 101.234 s less the start at 95 s is 6.234 s, cut to 06.23. Counting playback 3 as well would
    // give 02.23.
    EXPECT_EQ(f.tick(), title + "06.23");
    // A new cue on both at 110 s: the previous one ran 15 s.
    f.onQueue([&] { f.handler->update(started({{1, AbsoluteTime{110s}}, {2, AbsoluteTime{110s}}})); });
    // 110 s less 95 s, the latest of the earlier starts; measured from playback 1 it would be 20.
    EXPECT_EQ(f.handler->previousTime(), 15.0);
    // 2.3 s: the hundredths are cut from 2.3 x 100, just below 230.
    f.now = AbsoluteTime{110s} + 2300ms;
    EXPECT_EQ(f.tick(), title + "02.29");
    // Data without an observed start changes nothing.
    f.onQueue([&] { f.handler->update(started({{3, AbsoluteTime{111s}}})); });
    // The 111 s of playback 3 is later, but that playback is not watched, so the start stays at
    // 110 s.
    EXPECT_EQ(f.handler->lastCue(), AbsoluteTime{110s});
}

TEST(AbsoluteElapsedWidgetHandler, PreviousModeShowsHowLongTheCueBeforeRan) {
    Fixture f(true);
    const QString title = localized("WIDGET_COMMON_COMPONENT_FULL_PREVIOUS_ELAPSED_TITLE") + ": ";
    // Before the first data this mode shows the waiting text, where the elapsed mode warns that
    // nothing is active.
    EXPECT_EQ(f.tick(), widgetWaitingText());
    f.onQueue([&] { f.handler->update(started({{1, AbsoluteTime{10s}}})); });
    // One start is not enough: the time before it is known once a second start arrives. The text
    // changes with the update itself, without a tick.
    EXPECT_EQ(f.text(), AbsoluteElapsedWidgetHandler::noPreviousWarning());
    f.onQueue([&] { f.handler->update(started({{1, AbsoluteTime{40s}}})); });
    // 40 s less 10 s, the time between the two starts.
    EXPECT_EQ(f.text(), title + "30.00");

    // A new handler is seeded from the connection's last transition.
    Fixture fresh(true);
    // The transition holds the cue before, started at 5 s, and the moment 40 s at which it was
    // replaced, which makes 35 s. The handler itself never saw that earlier cue.
    AbsoluteCueTransition transition{started({{2, AbsoluteTime{5s}}}), AbsoluteTime{40s}};
    fresh.onQueue([&] {
        fresh.handler->update(started({{1, AbsoluteTime{40s}}}), transition);
        // The same start again, now without a transition, must not clear or restart the seeded
        // time.
        fresh.handler->update(started({{1, AbsoluteTime{40s}}}));
    });
    EXPECT_EQ(fresh.text(), title + "35.00");
}

} // namespace

} // namespace kestrin::absolute_elapsed_widget_test
