#include "CueFeedFrames.h"

#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace kestrin::test {

namespace {

using namespace std::chrono_literals;

// The composition side of a widget handler rendered on its own.
class ReferenceHost : public WidgetHandlerHost {
public:
    std::shared_ptr<LayerSinkProbe> sink = std::make_shared<LayerSinkProbe>();
    bool isInstalled(const WidgetHandler&) const override { return true; }
    std::shared_ptr<CompositionLayerSink> layerSink() const override { return sink; }
    WidgetHandlerConnectionCondition connectionCondition(const QUuid&) const override {
        return WidgetHandlerConnectionCondition::available(ConnectionStatus::connected());
    }
};

} // namespace

std::shared_ptr<const CompositionLayer> referenceLayer(Widget& widget, const Resolution& resolution,
                                                       const std::function<void(WidgetHandler&)>& feed) {
    auto host = std::make_shared<ReferenceHost>();
    host->sink->setCompositionHandlerOffsets({{widget.id(), 0}}, false);
    auto handler = widget.makeHandler(widget.data(), resolution, host);
    widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
    EXPECT_TRUE(spinUntil([&] {
        drainWidgetQueue();
        return !host->sink->entries().empty();
    }));
    if (feed) {
        const auto before = host->sink->entries().size();
        widgetHandlerQueue()->sync([&] { feed(*handler); });
        EXPECT_TRUE(spinUntil([&] {
            drainWidgetQueue();
            return host->sink->entries().size() > before;
        }));
    }
    const auto entries = host->sink->entries();
    return entries.empty() ? nullptr : entries.back().layer;
}

QImage lastMovieFrame(const QString& movie, const QString& folder, int width, int height) {
    const QString out = folder + QStringLiteral("/last.rgb");
    const auto result = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-sseof", "-0.4", "-i", movie.toStdString(),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", out.toStdString()},
                                   60s);
    QFile file(out);
    if (result.exitCode != 0 || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() != width * height * 3) return {};
    return QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width * 3, QImage::Format_RGB888)
        .copy();
}

double meanLayerDifference(const QImage& frame, const CompositionLayer& layer, const QRect& region) {
    const QRect rect = layer.frame.toRect();
    const QColor background = frame.pixelColor(frame.width() - 4, frame.height() - 4);
    double total = 0;
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            double expected[3] = {double(background.red()), double(background.green()), double(background.blue())};
            if (rect.contains(x, y)) {
                const QRgb p = layer.image.pixel(x - rect.x(), y - rect.y()); // premultiplied components
                const double a = qAlpha(p) / 255.0;
                expected[0] = qRed(p) + expected[0] * (1 - a);
                expected[1] = qGreen(p) + expected[1] * (1 - a);
                expected[2] = qBlue(p) + expected[2] * (1 - a);
            }
            const QColor got = frame.pixelColor(x, y);
            total += std::abs(got.red() - expected[0]) + std::abs(got.green() - expected[1]) +
                     std::abs(got.blue() - expected[2]);
            count += 3;
        }
    }
    return count ? total / count : 1e9;
}

void expectFrameShowsCue(const QImage& frame, const CompositionLayer& shown, const CompositionLayer& waiting,
                         const std::string& cue) {
    const QRect region = shown.frame.toRect().united(waiting.frame.toRect()).intersected(frame.rect());
    const double toCue = meanLayerDifference(frame, shown, region);
    const double toWaiting = meanLayerDifference(frame, waiting, region);
    EXPECT_LT(toCue, 6.0) << "the widget's rectangle differs from the reference rendering of cue " << cue;
    EXPECT_LT(toCue * 2, toWaiting) << "the frame matches the waiting text as well as cue " << cue;
}

} // namespace kestrin::test
