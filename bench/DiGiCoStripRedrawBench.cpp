// The DiGiCo meters benchmark's one strip (channels 1 to 20, 1900 x 140, the
// default look) on its own: each step moves every fader as the fake console
// there does, redraws the zones whose pixels change, as the strip's handler
// picks them, and remakes the strip's NV12 layer from the boxes of the
// pixels that changed in them, as the recording's layer stack does. Prints the time of a redraw (the
// zones picked from the level texts, and drawn) and of a remake. For instruction counts, run it under callgrind with
//   --collect-atstart=no --toggle-collect='kestrin::DiGiCoStripData::draw*'
//   --toggle-collect='kestrin::PixelBufferLayer::remake*'
// and divide by the steps.
// In the recording a redraw comes every thirtieth of a second, after the
// encoder has been through the caches: a third argument sweeps that many
// megabytes between steps, outside the timed parts.
//   bench_DiGiCoStripRedrawBench [steps, default 3000] [1: texts shaped by the painter at every drawing, default 0]
//                                [megabytes swept between steps, default 0]
#include "families/digico/widgets/DiGiCoStripData.h"
#include "models/capture/PixelBufferLayer.h"
#include "models/layout/widgets/ChangedPixels.h"

#include "BenchSupport.h"

#include <fmt/format.h>

#include <QGuiApplication>
#include <QLocale>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace kestrin;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    const int steps = bench::argument(argc, argv, 1, 3000);
    std::vector<unsigned char> sweep(std::size_t(std::max(bench::argument(argc, argv, 3, 0), 0)) << 20);
    unsigned sum = 0;

    using D = DiGiCoStripData;
    DiGiCoStripSettings settings;
    settings.size = QSizeF(1900, 140);
    settings.busType = WidgetDiGiCoBusType::input;
    settings.slots.clear();
    for (int n = 1; n <= 20; ++n) settings.slots.push_back({false, n});
    D strip = D::make(settings, 1);
    strip.setShapesTexts(bench::argument(argc, argv, 2, 0) == 0);
    DiGiCoStripTracks tracks(strip);
    QImage image = *strip.makeContext();
    QImage previous;

    const auto channelsAt = [&](int step) {
        std::vector<std::optional<DiGiCoChannel>> channels;
        for (int n = 1; n <= 20; ++n) {
            const double level = double(float(-40.0 + 30.0 * std::sin(double(step) * 0.2 + n)));
            channels.push_back(DiGiCoChannel{DiGiCoBusType::input, n, "Ch", level, false, false});
        }
        return channels;
    };
    auto drawn = channelsAt(0);
    std::vector<D::LevelText> drawnTexts;
    for (std::size_t i = 0; i < drawn.size(); ++i) drawnTexts.push_back(strip.levelText(i, drawn[i]));
    strip.draw(drawn, std::nullopt, image, &tracks);
    previous = image.copy();
    auto spares = std::make_shared<PixelBufferLayer::Spares>();
    std::shared_ptr<const PixelBufferLayer> layer =
        PixelBufferLayer::make(image.constBits(), image.bytesPerLine(), image.width(), image.height(), 10, 10,
                               PixelFormat::nv12);

    Clock::duration drawing{}, remaking{};
    std::size_t boxes = 0;
    for (int step = 1; step <= steps; ++step) {
        for (std::size_t i = 0; i < sweep.size(); i += 64) sum += ++sweep[i];
        const auto channels = channelsAt(step);
        const auto drawStart = Clock::now();
        D::ZoneMap zones;
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const auto& was = drawnTexts[i];
            auto is = strip.levelText(i, channels[i]);
            const bool newFill = strip.trackFill(i, drawn[i]) != strip.trackFill(i, channels[i]);
            const D::Zones value = was.showsUnit == is.showsUnit ? D::valueText : D::levelValue;
            const D::Zones z = (was != is ? value : 0) | (newFill ? D::levelFill : 0);
            if (z) zones[i] = z;
            drawnTexts[i] = std::move(is);
        }
        strip.draw(channels, zones, image, &tracks);
        auto rects = strip.touchedPixels(tracks.withoutTracks(zones));
        rects.insert(rects.end(), tracks.changed().begin(), tracks.changed().end());
        const auto remakeStart = Clock::now();
        // As the layer stack takes the damage: the box of what changed in each rectangle.
        std::vector<PixelBufferLayer::Changed> changed;
        for (const QRect& r : rects) {
            const QRect box = changedPixelBox(previous.constBits(), previous.bytesPerLine(), image.constBits(),
                                              image.bytesPerLine(), r);
            if (!box.isEmpty()) changed.push_back({box.left(), box.top(), box.right() + 1, box.bottom() + 1});
        }
        boxes += changed.size();
        // The stack holds the latest layer while the next is made; the one
        // before is back among the spares by then.
        layer = PixelBufferLayer::remake(*layer, image.constBits(), image.bytesPerLine(), image.width(),
                                         image.height(), 10, 10, PixelFormat::nv12, changed, spares);
        const auto end = Clock::now();
        drawing += remakeStart - drawStart;
        remaking += end - remakeStart;
        drawn = channels;
        for (const QRect& r : rects)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(previous.scanLine(y) + std::ptrdiff_t(r.left()) * 4,
                            image.constScanLine(y) + std::ptrdiff_t(r.left()) * 4, std::size_t(r.width()) * 4);
    }
    const auto per = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / steps;
    };
    fmt::print("{} steps of 20 faders: redraw {:.1f} us, remake {:.1f} us ({:.1f} boxes a step){}\n", steps,
               per(drawing), per(remaking), double(boxes) / steps, sum == 1 ? " " : "");
    return 0;
}
