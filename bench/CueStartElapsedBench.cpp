// The PRG elapsed widget's cost per heartbeat tick at 1080 lines: its
// hours-to-hundredths template at 27 pt with a glow, a new text drawn and
// handed to a layer sink on every tick, against the 10 ms tick budget (aim:
// under 250 us, so that 20 such widgets at 100 ticks a second stay under
// half a core); and the cue widget's path for a repeated cue, which draws
// nothing. Runs on the widget handler queue, timed by the wall clock.
#include "families/prg/widgets/PRGCueWidget.h"
#include "families/prg/widgets/PRGCueWidgetHandler.h"
#include "families/prg/widgets/PRGElapsedWidget.h"
#include "families/prg/widgets/PRGElapsedWidgetHandler.h"
#include "models/layout/widgets/CompositionLayer.h"
#include "models/layout/widgets/WidgetHandler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <atomic>
#include <chrono>

using namespace kestrin;
using namespace std::chrono_literals;

namespace {

// Counts the layers handed over and keeps none.
class CountingSink : public CompositionLayerSink {
public:
    std::atomic<long> layers{0};
    void updateCompositionLayer(std::shared_ptr<const CompositionLayer>, const QUuid&, std::function<void()>) override {
        ++layers;
    }
    void setCompositionHandlerOffsets(const CompositionHandlerOffsets&, bool) override {}
    void updateCompositionLayers(std::optional<std::set<std::uint16_t>>,
                                 std::vector<std::pair<std::uint16_t, std::shared_ptr<const CompositionLayer>>>,
                                 const QUuid&, std::function<void()>) override {}
    void removeCompositionLayers(const std::vector<QUuid>&) override {}
    void removeAllCompositionLayers() override {}
};

class Host : public WidgetHandlerHost {
public:
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    mutable std::atomic<bool> lookedUp{false};
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        lookedUp = true;
        return WidgetHandlerConnectionCondition::available(ConnectionStatus::listening());
    }
};

// A handler of the widget whose connection has been looked up.
template <class H, class W>
std::shared_ptr<H> liveHandler(W& widget, const std::shared_ptr<Host>& host) {
    widget.connection()->setConnectionId(QUuid::createUuid());
    auto handler = std::dynamic_pointer_cast<H>(widget.makeHandler(widget.data(), Resolution(1920, 1080), host));
    widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
    while (!host->lookedUp) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    widgetHandlerQueue()->sync([] {});
    return handler;
}

void BM_PRGElapsedTick(benchmark::State& state) {
    auto widget = PRGElapsedWidget::make(true, QPointF(0, 0), QSizeF(480, 60), WidgetAlignment::topLeading, true);
    widget->setStyle(PRGElapsedWidget::Style::elapsedhhmmssff);
    auto host = std::make_shared<Host>();
    auto handler = liveHandler<PRGElapsedWidgetHandler>(*widget, host);
    const PRGTime start{};
    PRGTime now = start + 3725s;
    handler->setClock([&] { return now; });
    widgetHandlerQueue()->sync([&] { handler->update(PRGCueProvider{QStringLiteral("1"), start, QString(), {}}); });
    const long before = host->sink->layers;
    long ticks = 0;
    widgetHandlerQueue()->sync([&] {
        for (auto _ : state) {
            now += 10ms;
            handler->tick({});
            ++ticks;
        }
    });
    state.counters["renders per tick"] = double(host->sink->layers - before) / double(ticks);
}
BENCHMARK(BM_PRGElapsedTick)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PRGCueRepeat(benchmark::State& state) {
    auto widget = PRGCueWidget::make(true, QPointF(0, 0), QSizeF(480, 60), WidgetAlignment::topLeading, true);
    widget->setStyle(PRGCueWidget::Style::cueNumberLabel);
    auto host = std::make_shared<Host>();
    auto handler = liveHandler<PRGCueWidgetHandler>(*widget, host);
    const PRGCueProvider cue{QStringLiteral("12.5"), PRGTime{}, QStringLiteral("Blackout and preset focus"), true};
    widgetHandlerQueue()->sync([&] { handler->update(cue); });
    const long before = host->sink->layers;
    widgetHandlerQueue()->sync([&] {
        for (auto _ : state) handler->update(cue);
    });
    state.counters["renders"] = double(host->sink->layers - before);
    if (host->sink->layers != before) state.SkipWithError("a repeated cue drew");
}
BENCHMARK(BM_PRGCueRepeat)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
