// A 96-light cue-light grid at 4K (eight groups of twelve slots across the
// frame, names shown): the complete drawing a full push of the levels makes,
// against the partial drawings of 1, 8 and 96 changed lights over the last
// bitmap. Goals: a partial drawing costs in proportion to the lights that
// changed, and even a complete one stays far under one 60 fps frame (16.7 ms).
//   bench_CueLightGridBench
#include "families/cuelight/widgets/CueLightWidgetData.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace kestrin {
namespace {

CueLightWidgetData grid4K() {
    auto widget = CueLightWidget::make(true, QPointF(0, 0), QSizeF(3600, 400), WidgetAlignment::topLeading, true);
    widget->setGroups({});
    for (int g = 0; g < 8; ++g) {
        widget->addGroup();
        for (int s = 1; s < 12; ++s) widget->groups().back()->addSlot();
    }
    return CueLightWidgetData::make(CueLightGridSettings::of(*widget, 2160.0 / 1080.0));
}

CueLightChanges changes(int count, double level) {
    CueLightChanges out;
    for (int i = 0; i < count; ++i) out[(i * 37) % 96] = level;
    return out;
}

void BM_CompleteDrawing(benchmark::State& state) {
    const auto data = grid4K();
    const auto all = changes(96, 1.0);
    std::optional<QImage> image, cached;
    for (auto _ : state) {
        data.draw(all, image, cached, true);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_CompleteDrawing)->Unit(benchmark::kMillisecond);

void BM_PartialDrawing(benchmark::State& state) {
    const auto data = grid4K();
    std::optional<QImage> image, cached;
    data.draw(changes(96, 1.0), image, cached, true);
    const auto on = changes(int(state.range(0)), 0.5);
    const auto off = changes(int(state.range(0)), 0.0);
    bool flip = false;
    for (auto _ : state) {
        data.draw(flip ? on : off, image, cached, false);
        flip = !flip;
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_PartialDrawing)->Arg(1)->Arg(8)->Arg(96)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrin

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
