// The main window's camera preview at 1080p30: a synthetic source publishes
// composed 1920 x 1080 frames into the camera preview, and the preview area
// paints each one through its own paint path into a window-sized picture.
// Window sizes: the picture's own (no scaling), a smaller and a larger one.
// The goal is below 5 ms per painted frame; the figure is printed at the end.
#include "models/capture/CameraPreview.h"
#include "models/layout/composition/Composition.h"
#include "views/main/CameraViewContainer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <QApplication>
#include <QPainter>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

using namespace kestrin;

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr double goalMs = 5.0;

// A few different frames, as a camera with moving content and burnt-in
// widget layers would give: a gradient, a moving block and some text.
std::vector<QImage> syntheticFrames() {
    std::vector<QImage> frames;
    for (int i = 0; i < 8; ++i) {
        QImage frame(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&frame);
        QLinearGradient g(0, 0, frameWidth, frameHeight);
        g.setColorAt(0, QColor(20 + i * 10, 40, 80));
        g.setColorAt(1, QColor(200, 120 + i * 10, 40));
        p.fillRect(frame.rect(), g);
        p.fillRect(QRect(100 + i * 150, 300, 320, 240), QColor(240, 240, 240));
        QFont f;
        f.setPixelSize(48);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(40, 960, 1200, 80), Qt::AlignLeft, QStringLiteral("Cue 12.%1  00:01:%2").arg(i).arg(10 + i));
        p.end();
        frames.push_back(frame);
    }
    return frames;
}

std::map<std::string, double> results;

void BM_PreviewPaint(benchmark::State& state) {
    const QSize window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    static const auto frames = syntheticFrames();
    CameraPreview preview;
    Composition composition(nullptr, QSizeF(frameWidth, frameHeight), {}, {}, {});
    CameraViewContainer container(&preview);
    container.setComposition(&composition);
    container.setActiveVideoCaptureResolution(Resolution(frameWidth, frameHeight));
    preview.updateStatus(CameraPreview::Status::started);
    container.resize(window);
    QImage target(window, QImage::Format_ARGB32_Premultiplied);
    std::size_t next = 0;
    double totalMs = 0;
    std::int64_t painted = 0;
    for (auto _ : state) {
        // The frame arrives on the main thread as the recording model publishes it...
        preview.updateImage(frames[next++ % frames.size()]);
        // ...and the display's next refresh paints it.
        const auto start = std::chrono::steady_clock::now();
        container.render(&target);
        const auto end = std::chrono::steady_clock::now();
        totalMs += std::chrono::duration<double, std::milli>(end - start).count();
        ++painted;
        benchmark::DoNotOptimize(target.constBits());
    }
    const double perFrame = painted ? totalMs / double(painted) : 0;
    state.counters["ms_per_frame"] = perFrame;
    results[fmt::format("{} x {}", window.width(), window.height())] = perFrame;
}
BENCHMARK(BM_PreviewPaint)->Args({1920, 1080})->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool met = true;
    for (const auto& [window, ms] : results) {
        const bool below = ms < goalMs;
        met = met && below;
        fmt::print("preview paint of a 1920 x 1080 frame into a {} window: {:.2f} ms per frame ({} {} ms)\n", window,
                   ms, below ? "below" : "ABOVE", goalMs);
    }
    return met ? 0 : 1;
}
