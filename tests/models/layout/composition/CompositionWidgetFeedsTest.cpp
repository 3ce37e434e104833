#include "../LayoutTestSupport.h"

#include "models/layout/composition/CompositionWidgetFeeds.h"
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "families/eos/model/WidgetEosCueHandler.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace kestrin {
namespace {

using namespace kestrin::test;

TEST(CompositionWidgetFeeds, ConnectionsReachTheFedHandlersBoundToThem) {
    const QUuid console = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    auto cue = EosCueWidget::make(true, QPointF(0, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
    auto elapsed = EosElapsedWidget::make(true, QPointF(0, 300), QSizeF(480, 240), WidgetAlignment::topLeading, true);
    auto offCue = EosCueWidget::make(false, QPointF(0, 600), QSizeF(480, 240), WidgetAlignment::topLeading, true);
    auto elsewhere = EosCueWidget::make(true, QPointF(600, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
    // A handler bound to the console that no connection feeds.
    auto plain = TestTextWidget::make(true);
    for (auto* w : std::vector<Widget*>{cue.get(), elapsed.get(), offCue.get(), plain.get()}) {
        w->connection()->setConnectionId(console);
    }
    elsewhere->connection()->setConnectionId(other);
    Composition composition(nullptr, QSizeF(1920, 1080), {cue, elapsed, offCue, elsewhere, plain}, {}, {});

    FakeConnectionDocument document;
    auto model = CompositionModel::make(std::make_shared<LayerSinkProbe>(), &document);
    CompositionWidgetFeeds feeds;
    EXPECT_EQ(feeds.queue(), widgetHandlerQueue());
    widgetHandlerQueue()->sync([&] { EXPECT_TRUE(feeds.feeds(console).empty()); });
    feeds.setModel(model);
    model->activate(&composition);
    drainWidgetQueue();

    std::set<QUuid> fed;
    std::set<std::int64_t> lists;
    widgetHandlerQueue()->sync([&] {
        for (const auto& feed : feeds.feeds(console)) {
            auto* eos = dynamic_cast<WidgetEosCueHandler*>(feed.get());
            ASSERT_NE(eos, nullptr);
            lists.insert(eos->cueList());
            fed.insert(std::dynamic_pointer_cast<WidgetHandler>(feed)->id());
        }
        EXPECT_EQ(feeds.feeds(other).size(), 1u);
        EXPECT_TRUE(feeds.feeds(QUuid::createUuid()).empty());
    });
    EXPECT_EQ(fed, (std::set<QUuid>{cue->id(), elapsed->id()}));
    EXPECT_EQ(lists, std::set<std::int64_t>{1});
    // Only the elapsed handler takes the running state and the clock.
    widgetHandlerQueue()->sync([&] {
        EXPECT_NE(std::dynamic_pointer_cast<WidgetEosElapsedHandler>(model->handler(elapsed->id())), nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<WidgetEosElapsedHandler>(model->handler(cue->id())), nullptr);
        EXPECT_EQ(model->dateTimeHandlerCount(), 1u);
    });

    // A model that is gone feeds nothing.
    model->stop();
    model.reset();
    drainWidgetQueue();
    widgetHandlerQueue()->sync([&] { EXPECT_TRUE(feeds.feeds(console).empty()); });
}

// A connection's kept list of one kind follows every change of the set a
// turn could miss: at each step it holds exactly the handlers a fresh
// look-up finds, the same objects, and none that went.
TEST(CompositionWidgetFeeds, AKeptListFollowsEveryChangeOfTheBoundHandlers) {
    const QUuid console = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const auto make = [](bool enabled, const QUuid& connection) {
        auto w = EosCueWidget::make(enabled, QPointF(0, 0), QSizeF(480, 240), WidgetAlignment::topLeading, true);
        w->connection()->setConnectionId(connection);
        return w;
    };
    auto cue = make(true, console);
    auto elsewhere = make(true, other);
    auto plain = TestTextWidget::make(true);
    plain->connection()->setConnectionId(console);
    Composition composition(nullptr, QSizeF(1920, 1080), {cue, elsewhere, plain}, {}, {});
    // Installed by hand, as a widget added while the composition is active.
    auto later = make(true, console);
    Composition laterHome(nullptr, QSizeF(1920, 1080), {later}, {}, {});
    auto secondCue = make(true, console);
    Composition second(nullptr, QSizeF(1920, 1080), {secondCue}, {}, {});

    FakeConnectionDocument document;
    auto model = CompositionModel::make(std::make_shared<LayerSinkProbe>(), &document);
    auto otherModel = CompositionModel::make(std::make_shared<LayerSinkProbe>(), &document);
    otherModel->activate(&second);
    CompositionWidgetFeeds feeds;
    feeds.setModel(model);
    FeedList<WidgetEosCueHandler> kept;

    struct Step {
        const char* name;
        std::function<void()> change;
        std::set<QUuid> bound;
    };
    const auto resolution = composition.resolution();
    const std::vector<Step> steps{
        {"activated", [&] { model->activate(&composition); }, {cue->id()}},
        {"a handler added", [&] { model->addHandler(*later, resolution); }, {cue->id(), later->id()}},
        {"a handler removed", [&] { model->removeHandler(cue->id()); }, {later->id()}},
        {"a handler moved onto the connection",
         [&] {
             elsewhere->connection()->setConnectionId(console);
             model->reconfigure({elsewhere.get()}, resolution);
         },
         {later->id(), elsewhere->id()}},
        {"a handler moved off it",
         [&] {
             elsewhere->connection()->setConnectionId(other);
             model->reconfigure({elsewhere.get()}, resolution);
         },
         {later->id()}},
        {"another composition", [&] { model->activate(&second); }, {secondCue->id()}},
        // The same widget's handler, but the other model's object.
        {"another model", [&] { feeds.setModel(otherModel); }, {secondCue->id()}},
        {"no model", [&] { feeds.setModel({}); }, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        drainWidgetQueue();
        std::set<const void*> walked, fresh;
        std::set<QUuid> ids;
        widgetHandlerQueue()->sync([&] {
            kept.forEach(feeds, console, [&](const auto& handler) {
                walked.insert(handler.get());
                ids.insert(std::dynamic_pointer_cast<WidgetHandler>(handler)->id());
            });
            for (const auto& feed : feeds.feeds(console))
                if (const auto eos = std::dynamic_pointer_cast<WidgetEosCueHandler>(feed)) fresh.insert(eos.get());
        });
        EXPECT_EQ(ids, step.bound);
        EXPECT_EQ(walked, fresh);
    }
    model->stop();
    otherModel->stop();
    model.reset();
    otherModel.reset();
    drainWidgetQueue();
}

// The pictures' pace, as the connections pace their widget turns by it.
TEST(CompositionWidgetFeeds, TheFramePeriodIsTheRecordingsOwn) {
    class PacedSink : public LayerSinkProbe {
    public:
        std::shared_ptr<const FramePace> framePace() const override { return pace; }
        std::shared_ptr<FramePace> pace = std::make_shared<FramePace>();
    };
    auto sink = std::make_shared<PacedSink>();
    const auto start = FramePace::Clock::now();
    for (int i = 0; i < 10; ++i) sink->pace->noteFrame(start + i * std::chrono::milliseconds(40));

    FakeConnectionDocument document;
    auto model = CompositionModel::make(sink, &document);
    CompositionWidgetFeeds feeds;
    EXPECT_EQ(feeds.framePeriod(), std::chrono::steady_clock::duration::zero()) << "no model yet";
    feeds.setModel(model);
    EXPECT_EQ(feeds.framePeriod(), std::chrono::milliseconds(40));
    EXPECT_EQ(feeds.nextFrame(start + std::chrono::milliseconds(365)), start + std::chrono::milliseconds(400));
    model->stop();
    model.reset();
    drainWidgetQueue();
    EXPECT_EQ(feeds.framePeriod(), std::chrono::steady_clock::duration::zero()) << "the model is gone";
    EXPECT_EQ(feeds.nextFrame(start), std::nullopt);
}

} // namespace
} // namespace kestrin
