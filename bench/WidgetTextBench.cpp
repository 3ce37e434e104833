// Widget text drawing: the renderer with glow for a 480 x 240 box at 1080
// lines and a 960 x 480 box at 2160 lines, against a bare QPainter::drawText
// of the same text into an image of the same size; and the allocations of an
// update that keeps the box size (there must be none).
#include "models/layout/widgets/WidgetTextRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace kestrin;

namespace {

const QString text = QStringLiteral("Cue 12.5 Blackout and preset focus");

WidgetTextAttributes attributes(double scale) {
    WidgetTextFormatData format;
    format.fontSize = {27};
    format.font = WidgetFont::helvetica;
    return WidgetHandlerTextFormat::makeTextAttributes(
        format, WidgetPlatformColors{Qt::white, QColor(Qt::black), std::nullopt},
        WidgetAlignableData{WidgetAlignment::center, WidgetWrapping::wrap}, scale);
}

// range(0): box width; the height is half of it; the scale follows (480: 1080 lines, 960: 2160).
void BM_RendererWithGlow(benchmark::State& state) {
    const double width = double(state.range(0));
    WidgetTextRenderer renderer(attributes(width / 480), QSizeF(width, width / 2));
    int i = 0;
    for (auto _ : state) {
        // A changed text every time, as a running clock gives.
        auto image = renderer.draw(text + QString::number(i++ % 100));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RendererWithGlow)->Arg(480)->Arg(960)->Unit(benchmark::kMicrosecond);

// A tracked point's line as its widget shows it over a 720-line output
// (the default size and glow, text that overflows its box): the picture
// made whole for every new point.
void BM_TrackedPointLineWithGlow(benchmark::State& state) {
    WidgetTextFormatData format;
    const auto a = WidgetHandlerTextFormat::makeTextAttributes(
        format, WidgetPlatformColors{Qt::white, QColor(Qt::black), std::nullopt},
        WidgetAlignableData{WidgetAlignment::topLeading, WidgetWrapping::overflow}, 720.0 / 1080);
    int i = 0;
    for (auto _ : state) {
        ++i;
        const QString line = QStringLiteral("1 x: %1m y: %2m z: 1.000m")
                                 .arg(double(i % 10000) / 100, 0, 'f', 3)
                                 .arg(double(i % 20000) / 200, 0, 'f', 3);
        auto image = WidgetTextImage::generate(line, a, QSizeF(2560, 1440));
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_TrackedPointLineWithGlow)->Unit(benchmark::kMicrosecond);

// The same lines as the widget redraws them: the last picture kept, and
// only the glyphs of the changed digits drawn again.
void BM_TrackedPointLineRedrawn(benchmark::State& state) {
    WidgetTextFormatData format;
    const auto a = WidgetHandlerTextFormat::makeTextAttributes(
        format, WidgetPlatformColors{Qt::white, QColor(Qt::black), std::nullopt},
        WidgetAlignableData{WidgetAlignment::topLeading, WidgetWrapping::overflow}, 720.0 / 1080);
    WidgetTextRedrawing redrawing;
    int i = 0;
    long partial = 0;
    for (auto _ : state) {
        ++i;
        const QString line = QStringLiteral("1 x: %1m y: %2m z: 1.000m")
                                 .arg(40.0 + double(i % 997) * 0.013, 0, 'f', 3)
                                 .arg(20.0 + double(i % 991) * 0.007, 0, 'f', 3);
        auto image = redrawing.generate(line, a, QSizeF(2560, 1440));
        partial += redrawing.lastDrawWasPartial();
        benchmark::DoNotOptimize(image);
    }
    state.counters["partial"] = benchmark::Counter(double(partial), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrackedPointLineRedrawn)->Unit(benchmark::kMicrosecond);

void BM_BareDrawText(benchmark::State& state) {
    const int width = int(state.range(0));
    const auto a = attributes(width / 480.0);
    QImage image = WidgetTextImage::makeImage(width, width / 2);
    int i = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(a.font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, text + QString::number(i++ % 100));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareDrawText)->Arg(480)->Arg(960)->Unit(benchmark::kMicrosecond);

void BM_UpdateWithUnchangedSize(benchmark::State& state) {
    const auto a = attributes(1);
    WidgetTextRenderer renderer(a, QSizeF(480, 240));
    long total = 0;
    for (auto _ : state) {
        allocations = 0;
        counting = true;
        renderer.update(a, 480, 240);
        counting = false;
        total += allocations.load();
    }
    state.counters["allocations"] = double(total);
    if (total != 0) state.SkipWithError("an update with an unchanged size allocated");
}
BENCHMARK(BM_UpdateWithUnchangedSize);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
