/*
 * Checks which handlers a CompositionModel keeps, what it sends to the layer sink and which hooks
 * it calls, and also covers the offset allocator and the replacement of a portable image folder. A
 * model test changes the handler set through activate, start, addHandler, reconfigure or
 * removeHandler, lets the work settle, and then compares what the sink and the hooks recorded.
 * Handlers live on the widget handler queue, so a result compared without settling first may still
 * be the old one. The image tests need no model and work on real files in a temporary folder.
 */
#include "../LayoutTestSupport.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/composition/CompositionModel.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <fstream>

namespace kestrin {
namespace {

using namespace kestrin::test;

// A handler the heartbeat ticks.
class ClockHandler : public TestTextWidgetHandler, public WidgetDateTimeHandler {
public:
    using TestTextWidgetHandler::TestTextWidgetHandler;
    // The test reads the count from its own thread without going through the handler queue, hence
    // the atomic.
    void tick(std::chrono::system_clock::time_point) override { ++ticks; }
    std::atomic<int> ticks{0};
};

// The test family's widget whose handler takes clock ticks.
class ClockWidget : public TestTextWidget {
public:
    using TestTextWidget::TestTextWidget;
    // Builds a plain text widget as the donor of valid parts. The temporary lives until the whole
    // return expression is done, so the reference passed on stays valid during the copying.
    static std::shared_ptr<ClockWidget> make(bool enabled) { return makeFrom(*TestTextWidget::make(enabled), enabled); }
    std::shared_ptr<WidgetHandler> makeHandler(const WidgetData& data, const Resolution& resolution,
                                               std::weak_ptr<WidgetHandlerHost> host) override {
        return std::make_shared<ClockHandler>(data, resolution, std::move(host));
    }

private:
    static std::shared_ptr<ClockWidget> makeFrom(Widget& source, bool enabled);
};

// Assembles a ClockWidget from copies of the source's parts. The common part comes first because
// the placement is tied to its id.
std::shared_ptr<ClockWidget> ClockWidget::makeFrom(Widget& source, bool enabled) {
    auto common = WidgetCommon::duplicating(source.common(), enabled);
    // The id has to be read here, while common still owns its object; the call below moves it
    // away.
    auto placement = WidgetPlacement::duplicating(source.placement(), common->id(), QSizeF(1, 1));
    return std::make_shared<ClockWidget>(
        std::move(common), std::move(placement), WidgetAlignableCommon::copying(*source.alignable()),
        WidgetConnectionCommon::copying(*source.connection()), WidgetCustomStyleCommon::copying(*source.customStyle()),
        WidgetTextFormatCommon::copying(*source.textFormat()), WidgetTextColorCommon::copying(*source.textColor()),
        QString());
}

// A model whose hooks are recorded, over a probe sink.
struct Model {
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    FakeConnectionDocument document;
    // What the model gets when it asks for the active composition. A test sets it before start(),
    // and null stands for none.
    Composition* active = nullptr;
    int reloads = 0;
    std::vector<bool> running;
    std::vector<std::set<QUuid>> refreshed;
    // Declared last on purpose: members are initialised in order, and this initialiser already
    // uses the sink and the document. The hooks capture this, so a Model must stay where it was
    // made.
    std::shared_ptr<CompositionModel> model = CompositionModel::make(
        sink, &document,
        CompositionModelHooks{[this] { return active; }, [this] { ++reloads; },
                              [this](const std::set<QUuid>& ids) { refreshed.push_back(ids); },
                              [this](bool r) { running.push_back(r); }});

    // The hooks write into the members of this struct, so the model is stopped while those still
    // exist.
    ~Model() { model->stop(); }
    // Drains twice with a short wait between: work set off by the first drain can put more on the
    // queue, and the second drain waits for that too.
    void settle() {
        drainWidgetQueue();
        spinFor(std::chrono::milliseconds(20));
        drainWidgetQueue();
    }
    std::size_t handlers() {
        std::size_t n = 0;
        // The count is read on the queue that owns the handlers. sync returns after the lambda has
        // run, so capturing n by reference is fine.
        widgetHandlerQueue()->sync([&] { n = model->handlerCount(); });
        return n;
    }
};

std::shared_ptr<TestTextWidget> boundTo(const QUuid& connection, bool enabled) {
    auto widget = TestTextWidget::make(enabled);
    widget->connection()->setConnectionId(connection);
    return widget;
}

// Turns the id-to-offset table around so a test can compare drawing orders. A table of b at 40 and
// a at 0 gives the list a, b.
std::vector<QUuid> byOffset(const CompositionHandlerOffsets& table) {
    std::vector<std::pair<std::uint16_t, QUuid>> sorted;
    for (const auto& [id, offset] : table) sorted.emplace_back(offset, id);
    std::sort(sorted.begin(), sorted.end());
    std::vector<QUuid> ids;
    for (const auto& [offset, id] : sorted) ids.push_back(id);
    return ids;
}

// An id's offset is its position times 40. The last entry is index 1636 at 1636 x 40 = 65440; an
// id after that is left out of the table instead of getting a wrapped offset.
TEST(WidgetHandlerOffsets, FortySlotsPerWidgetUpToTheLastThatFits) {
    EXPECT_TRUE(WidgetHandlerOffsetAllocator::offsets({}).empty());
    std::vector<QUuid> ids;
    for (int i = 0; i < 1638; ++i) ids.push_back(QUuid::createUuid());
    const auto table = WidgetHandlerOffsetAllocator::offsets(ids);
    EXPECT_EQ(table.size(), 1637u);
    EXPECT_EQ(table.at(ids[0]), 0);
    EXPECT_EQ(table.at(ids[1]), 40);
    EXPECT_EQ(table.at(ids[1636]), 65440);
    EXPECT_FALSE(table.count(ids[1637]));
    const QUuid twice = QUuid::createUuid();
    // The later position of a repeated id counts: it stands at index 0 and index 2, and 2 x 40 =
    // 80.
    const auto repeated = WidgetHandlerOffsetAllocator::offsets({twice, ids[0], twice});
    EXPECT_EQ(repeated.at(twice), 80);
}

TEST(CompositionModel, ActivationHandsTheEngineTheDrawingOrderOfTheEnabledWidgets) {
    Model m;
    auto a = TestTextWidget::make(true);
    auto off = TestTextWidget::make(false);
    auto b = TestTextWidget::make(true);
    Composition composition(nullptr, QSizeF(1920, 1080), {a, off, b}, {}, {});
    // The list runs from back to front. b stands first and so gets the lowest offset, and
    // bringToFront below moves it past a.
    composition.setWidgetsZOrder({b->id(), off->id(), a->id()});
    m.model->activate(&composition);
    m.settle();
    EXPECT_EQ(m.handlers(), 2u);
    ASSERT_EQ(m.sink->tables().size(), 1u);
    const auto table = m.sink->tables()[0];
    // This table follows a removeAll, so there are no old layers to put in a new order. The
    // reorder below keeps its layers and therefore asks for sorting.
    EXPECT_FALSE(table.sortLayers);
    // The disabled widget takes no place: a follows b directly.
    EXPECT_EQ(table.offsets.at(b->id()), 0);
    EXPECT_EQ(table.offsets.at(a->id()), 40);
    EXPECT_FALSE(table.offsets.count(off->id()));
    // The old set's layers go before the new table arrives.
    EXPECT_EQ(m.sink->calls(), (std::vector<std::string>{"removeAll", "offsets"}));

    // A new drawing order reaches the engine at once, re-sorted.
    composition.bringToFront({b->id()});
    m.settle();
    ASSERT_EQ(m.sink->tables().size(), 2u);
    EXPECT_TRUE(m.sink->tables()[1].sortLayers);
    EXPECT_EQ(byOffset(m.sink->tables()[1].offsets), (std::vector<QUuid>{a->id(), b->id()}));
    composition.bringToFront({b->id()}); // already on top: nothing new
    m.settle();
    EXPECT_EQ(m.sink->tables().size(), 2u);

    // No composition: no handlers, no layers, no table.
    m.model->activate(nullptr);
    m.settle();
    EXPECT_EQ(m.handlers(), 0u);
    EXPECT_EQ(m.sink->calls().back(), "removeAll");
    // b is on top at this point, so this is a real change of order; a model still listening would
    // send a third table.
    composition.sendToBack({b->id()}); // no longer followed
    m.settle();
    EXPECT_EQ(m.sink->tables().size(), 2u);
}

// A probe queues itself again and again on the handler queue while the model switches from a to b.
// If the switch took more than one queue step, a probe could land in between and record both
// handlers or neither.
TEST(CompositionModel, ActivationReplacesTheWholeSetInOneStep) {
    Model m;
    auto a = TestTextWidget::make(true);
    auto b = TestTextWidget::make(true);
    Composition first(nullptr, QSizeF(1920, 1080), {a}, {}, {});
    Composition second(nullptr, QSizeF(1920, 1080), {b}, {}, {});
    m.model->activate(&first);
    m.settle();
    // Whatever runs on the handler queue sees the old set or the new one, never a mix.
    struct Probe {
        // Guards seen and stop, which the handler queue and the test thread both use.
        std::mutex mutex;
        std::vector<std::pair<bool, bool>> seen;
        bool stop = false;
    };
    auto probe = std::make_shared<Probe>();
    std::shared_ptr<CompositionModel> model = m.model;
    const QUuid idA = a->id();
    const QUuid idB = b->id();
    // The function sits behind a shared pointer because it has to queue itself. It captures itself
    // only weakly, since a strong capture would be a cycle that is never freed; each queued task
    // holds the strong reference instead.
    auto lookRef = std::make_shared<std::function<void()>>();
    *lookRef = [probe, model, idA, idB, weak = std::weak_ptr<std::function<void()>>(lookRef)] {
        std::lock_guard lock(probe->mutex);
        probe->seen.emplace_back(bool(model->handler(idA)), bool(model->handler(idB)));
        // Checked after recording, so a run that finds stop set still adds one last pair but
        // queues no successor.
        if (probe->stop) return;
        if (auto next = weak.lock()) widgetHandlerQueue()->async([next] { (*next)(); });
    };
    // Queued before the second activation, so the probe is already running when the set is
    // replaced.
    widgetHandlerQueue()->async([lookRef] { (*lookRef)(); });
    m.model->activate(&second);
    // Waits until a probe has seen b. The emptiness check must come first because back() on an
    // empty vector is undefined.
    EXPECT_TRUE(spinUntil([&] {
        std::lock_guard lock(probe->mutex);
        return !probe->seen.empty() && probe->seen.back().second;
    }));
    {
        std::lock_guard lock(probe->mutex);
        probe->stop = true;
        // The old set reads as true, false and the new one as false, true. Equal values mean a
        // mixed or empty set was visible.
        for (const auto& [hasA, hasB] : probe->seen) EXPECT_NE(hasA, hasB);
    }
    // Lets the last queued probe run and end the chain before the test's widgets and compositions
    // go away.
    drainWidgetQueue();
}

// With no active composition a start still initialises the model, reloads once and reports
// running.
TEST(CompositionModel, StartBuildsOnceAndReportsRunning) {
    Model m;
    m.model->start();
    m.settle();
    EXPECT_EQ(m.model->status(), CompositionModel::Status::initialized);
    EXPECT_EQ(m.reloads, 1);
    EXPECT_EQ(m.running, std::vector<bool>{true});
    EXPECT_EQ(m.handlers(), 0u);
    EXPECT_FALSE(m.model->heartbeat()->hasCurrentTask());

    auto a = TestTextWidget::make(true);
    Composition composition(nullptr, QSizeF(1920, 1080), {a}, {}, {});
    // A composition is available now, yet the restart ignores it: stop() does not undo the
    // initialisation, so the handler count stays at 0.
    m.active = &composition;
    m.model->stop();
    m.model->start(); // already initialized: builds nothing
    m.settle();
    EXPECT_EQ(m.handlers(), 0u);
    EXPECT_EQ(m.reloads, 1);
    // The restart builds nothing but is still reported, so the hook sees each change of state.
    EXPECT_EQ(m.running, (std::vector<bool>{true, false, true}));

    // The same composition with a model that was never started does get its handler, so it was the
    // earlier initialisation that held it back above.
    Model fresh;
    fresh.active = &composition;
    fresh.model->start();
    fresh.settle();
    EXPECT_EQ(fresh.handlers(), 1u);
    ASSERT_EQ(fresh.sink->tables().size(), 1u);
    EXPECT_EQ(fresh.sink->tables()[0].offsets.at(a->id()), 0);
}

// The handlers a first start builds replace any the activation built, and
// show the waiting text: their connections are asked for data again, or a
// point that reached the replaced handler and never changes again is lost.
TEST(CompositionModel, AFirstStartAsksTheConnectionsOfTheHandlersItBuilds) {
    Model m;
    const QUuid connection = QUuid::createUuid();
    auto bound = boundTo(connection, true);
    auto disabled = boundTo(QUuid::createUuid(), false);
    Composition composition(nullptr, QSizeF(1920, 1080), {bound, disabled}, {}, {});
    m.active = &composition;
    m.model->start();
    m.settle();
    EXPECT_EQ(m.handlers(), 1u);
    ASSERT_EQ(m.refreshed.size(), 1u);
    // The disabled widget gets no handler, so its connection is not asked. Reconfiguring treats
    // this differently, as the next test shows.
    EXPECT_EQ(m.refreshed[0], std::set<QUuid>{connection});

    m.model->stop();
    m.model->start(); // already initialized: builds nothing, asks nothing
    m.settle();
    EXPECT_EQ(m.refreshed.size(), 1u);
}

TEST(CompositionModel, ConnectionsAreAskedForDataOfNewAndReconfiguredWidgets) {
    Model m;
    const QUuid connection = QUuid::createUuid();
    auto bound = boundTo(connection, true);
    auto unassigned = TestTextWidget::make(true);
    const QUuid other = QUuid::createUuid();
    auto disabled = boundTo(other, false);
    Composition composition(nullptr, QSizeF(1920, 1080), {bound, unassigned, disabled}, {}, {});

    m.model->addHandler(*unassigned, composition.resolution());
    m.settle();
    EXPECT_TRUE(m.refreshed.empty()); // the unassigned id asks for nothing
    m.model->addHandler(*bound, composition.resolution());
    m.settle();
    ASSERT_EQ(m.refreshed.size(), 1u);
    EXPECT_EQ(m.refreshed[0], std::set<QUuid>{connection});

    // A disabled widget gets no reconfiguration but its connection is still asked.
    m.model->reconfigure({bound.get(), disabled.get()}, composition.resolution());
    m.settle();
    ASSERT_EQ(m.refreshed.size(), 2u);
    // Both connections arrive in one call, as one set.
    EXPECT_EQ(m.refreshed[1], (std::set<QUuid>{connection, other}));
    std::shared_ptr<TestTextWidgetHandler> handler;
    // The cast keeps a null pointer null, so a missing handler is caught by the assertion below.
    widgetHandlerQueue()->sync([&] { handler = std::static_pointer_cast<TestTextWidgetHandler>(m.model->handler(bound->id())); });
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->configured, 1);
    EXPECT_FALSE(m.model->handler(disabled->id()));

    // A widget outside any composition gets no handler.
    auto loose = TestTextWidget::make(true);
    m.model->addHandler(*loose, composition.resolution());
    m.settle();
    EXPECT_EQ(m.handlers(), 2u);
}

TEST(CompositionModel, TheHeartbeatTicksOnlyWhileAClockHandlerExists) {
    Model m;
    auto clock = ClockWidget::make(true);
    auto text = TestTextWidget::make(true);
    Composition composition(nullptr, QSizeF(1920, 1080), {text}, {}, {});
    // Nothing is active at this start, so the handlers come only from the addHandler calls below.
    m.model->start();
    m.settle();
    EXPECT_FALSE(m.model->heartbeat()->hasCurrentTask());

    m.model->addHandler(*text, composition.resolution());
    m.settle();
    EXPECT_FALSE(m.model->heartbeat()->hasCurrentTask());

    // A widget outside any composition gets no handler, so the clock needs one of its own before
    // it can be added.
    Composition clocks(nullptr, QSizeF(1920, 1080), {clock}, {}, {});
    m.model->addHandler(*clock, clocks.resolution());
    m.settle();
    EXPECT_TRUE(m.model->heartbeat()->hasCurrentTask());
    std::shared_ptr<ClockHandler> handler;
    // The dynamic cast gives null unless the model really built the clock's own handler type.
    widgetHandlerQueue()->sync([&] { handler = std::dynamic_pointer_cast<ClockHandler>(m.model->handler(clock->id())); });
    ASSERT_TRUE(handler);
    EXPECT_TRUE(spinUntil([&] { return handler->ticks >= 5; }, std::chrono::milliseconds(2000)));

    m.model->removeHandler(clock->id());
    m.settle();
    EXPECT_FALSE(m.model->heartbeat()->hasCurrentTask());
    // The test's own pointer keeps the handler alive after its removal, so the count can still be
    // read and a stray tick would show up in it.
    const int after = handler->ticks;
    spinFor(std::chrono::milliseconds(60));
    EXPECT_EQ(handler->ticks, after);
    EXPECT_EQ(m.model->heartbeat()->taskCount(), 0u);
}

class PortableImages : public TempFolder {};

TEST_F(PortableImages, ANewSetReplacesTheOldOnlyWhenEveryFileArrived) {
    namespace fs = std::filesystem;
    // Images gets a parent of its own, so that the count of entries beside it further down sees
    // only what the replacement left there.
    const fs::path images = folder() / "Portable" / "Images";
    fs::create_directories(images);
    std::ofstream(images / "old.png") << "old";
    const fs::path incoming = folder() / "import";
    fs::create_directories(incoming);
    std::ofstream(incoming / "a.png") << "a";
    std::ofstream(incoming / "b.png") << "b";

    // The second file is missing: the old set stays and the first file goes back.
    EXPECT_THROW(replacePortableImages({incoming / "a.png", incoming / "missing.png", incoming / "b.png"}, images),
                 fs::filesystem_error);
    // The missing file stands between two good ones, so the failure comes with a.png already taken
    // and b.png still waiting; both must be in the import folder afterwards.
    EXPECT_TRUE(fs::exists(images / "old.png"));
    EXPECT_FALSE(fs::exists(images / "a.png"));
    EXPECT_TRUE(fs::exists(incoming / "a.png"));
    EXPECT_TRUE(fs::exists(incoming / "b.png"));

    // A link could show any file of this computer in the picture.
    fs::create_symlink(folder() / "secret", incoming / "link.png");
    EXPECT_THROW(replacePortableImages({incoming / "link.png"}, images), fs::filesystem_error);
    EXPECT_TRUE(fs::exists(images / "old.png"));

    // Works with the same files because the failed attempts left them in place.
    replacePortableImages({incoming / "a.png", incoming / "b.png"}, images);
    EXPECT_FALSE(fs::exists(images / "old.png"));
    EXPECT_EQ(readText(images / "a.png"), "a");
    EXPECT_EQ(readText(images / "b.png"), "b");
    // Nothing is left beside the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(images.parent_path())) ++entries;
    // The one entry is the Images folder itself.
    EXPECT_EQ(entries, 1u);

    // An empty list is a valid new set: it clears the pictures but keeps the folder, and is_empty
    // would throw if the folder were gone.
    replacePortableImages({}, images);
    EXPECT_TRUE(fs::is_empty(images));
}

} // namespace
} // namespace kestrin
