/*
 * Decodes pictures of a recorded movie with ffmpeg and measures how well they match a widget's
 * layer drawn by a handler on its own. ReferenceDrawing runs that handler on the widget handler
 * queue against a sink that records what it hands over, and compares counts before and after a
 * feed to notice a new drawing. The movie functions go through a raw RGB file in the caller's
 * folder, cut into pictures by readRawFrames. expectFrameShowsCue brings both sides together by
 * compositing the layers over the frame's own background colour.
 */
#include "CueFeedFrames.h"

#include "foundation/SupportRoot.h"
#include "models/layout/LayoutTestSupport.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MovieSound.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

namespace kestrin::test {

using namespace std::chrono_literals;

// The base class is set up first here and torn down last below, so both emptyings happen while its
// home is in place.
void EndToEndHomeTest::SetUp() {
    DesktopHomeTest::SetUp();
    emptySupportRoot();
}

void EndToEndHomeTest::TearDown() {
    emptySupportRoot();
    DesktopHomeTest::TearDown();
}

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

namespace {

// The layers a handler that draws several holds after all its calls, as one
// layer over their union, lowest slot first.
std::shared_ptr<const CompositionLayer> flattened(const std::vector<LayerSinkProbe::Slots>& calls) {
    // Replays the calls in order to find what is still held. The map is sorted by slot, which
    // gives the painting order further down.
    std::map<std::uint16_t, std::shared_ptr<const CompositionLayer>> held;
    for (const auto& call : calls) {
        // Removals come before additions, so a slot named in both by one call keeps its new layer.
        // If one call draws slots 0 and 1 and the next removes 1 and redraws 0, only the new 0 is
        // left.
        if (call.removing)
            for (const auto slot : *call.removing) held.erase(slot);
        for (const auto& [slot, layer] : call.layers) held[slot] = layer;
    }
    if (held.empty()) return nullptr;
    QRectF bounds;
    for (const auto& [slot, layer] : held) bounds = bounds.united(layer->frame);
    // Rounds outwards, so a layer at a fractional position loses no edge: 10.4 to 20.6 becomes 10
    // to 21.
    const QRect area = bounds.toAlignedRect();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the gaps between layers must stay transparent.
    image.fill(Qt::transparent);
    {
        // The painter has its own scope because it must have ended before the image is moved away
        // below.
        QPainter painter(&image);
        // Positions become relative to the union's corner: a layer at (30, 40) in an area that
        // starts at (10, 20) is painted at (20, 20).
        for (const auto& [slot, layer] : held) painter.drawImage(layer->frame.translated(-area.topLeft()), layer->image);
    }
    auto layer = std::make_shared<CompositionLayer>();
    layer->image = std::move(image);
    layer->frame = QRectF(area);
    return layer;
}

} // namespace

// Handlers hand over either single layers or sets of slots. Adding both counts lets the waits
// notice a drawing of either kind.
std::size_t ReferenceDrawing::drawnCount() const {
    return host_->sink->entries().size() + host_->sink->slotCalls().size();
}

// A slot call may carry just the changes, so all calls are replayed; an entry is a whole layer, so
// the last one is enough.
std::shared_ptr<const CompositionLayer> ReferenceDrawing::lastDrawn() const {
    const auto calls = host_->sink->slotCalls();
    if (!calls.empty()) return flattened(calls);
    const auto entries = host_->sink->entries();
    return entries.empty() ? nullptr : entries.back().layer;
}

ReferenceDrawing::ReferenceDrawing(Widget& widget, const Resolution& resolution)
    : host_(std::make_shared<ReferenceHost>()) {
    host_->sink->setCompositionHandlerOffsets({{widget.id(), 0}}, false);
    handler_ = widget.makeHandler(widget.data(), resolution, host_);
    widgetHandlerQueue()->sync([&] { handler_->refreshConnectionCondition(); });
    // A constructor cannot use the ASSERT macros, so a handler that draws nothing is reported here
    // and leaves first() null.
    EXPECT_TRUE(spinUntil([&] {
        drainWidgetQueue();
        return drawnCount() > 0;
    }));
    first_ = lastDrawn();
}

ReferenceDrawing::~ReferenceDrawing() {
    // The handler's last work ends before it goes.
    widgetHandlerQueue()->sync([] {});
}

std::shared_ptr<const CompositionLayer> ReferenceDrawing::draw(const std::function<void(WidgetHandler&)>& feed) {
    const auto before = drawnCount();
    widgetHandlerQueue()->sync([&] { feed(*handler_); });
    // The result of the wait is ignored on purpose, as a feed that changes nothing is a valid
    // case. It costs the full 2 s and returns null.
    spinUntil(
        [&] {
            drainWidgetQueue();
            return drawnCount() > before;
        },
        2s);
    return drawnCount() > before ? lastDrawn() : nullptr;
}

std::shared_ptr<const CompositionLayer> referenceLayer(Widget& widget, const Resolution& resolution,
                                                       const std::function<void(WidgetHandler&)>& feed) {
    // The handler lives only for this call; the returned layer outlives it through its shared
    // pointer.
    ReferenceDrawing drawing(widget, resolution);
    if (!feed) return drawing.first();
    auto drawn = drawing.draw(feed);
    EXPECT_TRUE(drawn) << "the feed drew nothing";
    return drawn;
}

namespace {

// Reads a file of packed RGB pictures one at a time; the count read, -1
// when it does not hold whole pictures.
int readRawFrames(const QString& path, int width, int height, const std::function<void(int, const QImage&)>& frame) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const qint64 size = qint64(width) * height * 3;
    // Checked before the first callback, so a file with a broken tail hands on nothing. Testing
    // the size first also avoids a division by zero. An empty file passes and gives a count of 0,
    // not -1.
    if (size <= 0 || file.size() % size != 0) return -1;
    int index = 0;
    for (;;) {
        const QByteArray bytes = file.read(size);
        if (bytes.isEmpty()) break;
        if (bytes.size() != size) return -1;
        // The image only points into the bytes of this pass, so the callback is given a copy it
        // may keep.
        frame(index++, QImage(reinterpret_cast<const uchar*>(bytes.constData()), width, height, width * 3,
                              QImage::Format_RGB888)
                           .copy());
    }
    return index;
}

} // namespace

QImage lastMovieFrame(const QString& movie, const QString& folder, int width, int height) {
    const QString out = folder + QStringLiteral("/last.rgb");
    const auto result = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-sseof", "-0.4", "-i", movie.toStdString(),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", out.toStdString()},
                                   60s);
    QImage last;
    // Exactly one picture is required, which also turns away the count of 0 from an empty file.
    if (result.exitCode != 0 || readRawFrames(out, width, height, [&](int, const QImage& f) { last = f; }) != 1)
        return {};
    return last;
}

int forEachMovieFrame(const QString& movie, const QString& folder, const QRect& region,
                      const std::function<void(double time, const QImage& frame)>& frame) {
    const int width = region.width();
    const int height = region.height();
    if (region.isEmpty()) return -1;
    // A first run lists the time of each picture, one per line. Both runs read the first video
    // track in order, so line i belongs to picture i.
    const auto probed = runProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "frame=best_effort_timestamp_time", "-of", "default=nw=1:nk=1", movie.toStdString()},
                                   120s);
    if (probed.exitCode != 0) return -1;
    const auto times = numbersPerLine(probed.output);
    const QString out = folder + QStringLiteral("/frames.rgb");
    // Passed through as the file has them, renumbered one second apart so
    // that two pictures close in time never meet in the raw output's time
    // base: ffmpeg neither drops nor repeats one.
    const auto decoded = runProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", movie.toStdString(), "-map", "0:v:0",
                                     "-vf",
                                     fmt::format("crop={}:{}:{}:{},setpts=N/TB", width, height, region.x(), region.y()),
                                     "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                                     "rgb24", "-y", out.toStdString()},
                                    180s);
    if (decoded.exitCode != 0) return -1;
    // The count of pictures is checked before any is handed on.
    QFile file(out);
    // Two times and a region of 100 by 40 need 2 * 100 * 40 * 3 = 24000 bytes. The product starts
    // as a 64-bit value because 600 pictures of 1920 by 1080 already exceed an int.
    if (file.size() != qint64(times.size()) * width * height * 3) {
        QFile::remove(out);
        return -1;
    }
    const int count = readRawFrames(out, width, height, [&](int index, const QImage& f) {
        // The index stays inside times because the file size was matched against its length above.
        frame(times[std::size_t(index)], f);
    });
    QFile::remove(out);
    return count;
}

QColor frameBackground(const QImage& frame) { return frame.pixelColor(frame.width() - 4, frame.height() - 4); }

QImage compositedRegion(const CompositionLayer& layer, const QColor& background, const QRect& region) {
    const QRect rect = layer.frame.toRect();
    // The loop reads raw 32-bit pixels with colours multiplied by alpha, so other formats are
    // converted first.
    const QImage image = layer.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(region.size(), QImage::Format_RGB888);
    const double base[3] = {double(background.red()), double(background.green()), double(background.blue())};
    for (int y = 0; y < region.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < region.width(); ++x) {
            const QPoint at(region.x() + x, region.y() + y);
            // The background is written first, so a pixel skipped by the next line keeps it. That
            // line also checks the image's own size, as the rounded frame can be a pixel larger.
            for (int c = 0; c < 3; ++c) line[x * 3 + c] = uchar(std::lround(base[c]));
            if (!rect.contains(at) || at.y() - rect.y() >= image.height() || at.x() - rect.x() >= image.width()) continue;
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(at.y() - rect.y()))[at.x() - rect.x()];
            const double a = qAlpha(p) / 255.0;
            const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = uchar(std::clamp(std::lround(channels[c] + base[c] * (1 - a)), 0L, 255L));
        }
    }
    return out;
}

double meanDifference(const QImage& a, const QImage& b) {
    // Pictures that cannot be compared get the largest value, so they fail an upper limit and
    // never pass for equal.
    if (a.size() != b.size() || a.isNull()) return std::numeric_limits<double>::max();
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    std::int64_t total = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Taken row by row, as QImage pads rows to four bytes: ten RGB pixels fill 30 of 32 bytes,
        // and the padding must not be counted.
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) total += std::abs(int(p[i]) - int(q[i]));
    }
    return double(total) / (double(x.width()) * x.height() * 3);
}

double meanLayerDifference(const QImage& frame, const CompositionLayer& layer, const QRect& region) {
    // QImage::copy takes the whole image when given a null rectangle, so an empty region is
    // answered before it gets there.
    if (region.isEmpty()) return 1e9;
    return meanDifference(frame.copy(region), compositedRegion(layer, frameBackground(frame), region));
}

void expectFrameShowsCue(const QImage& frame, const CompositionLayer& shown, const CompositionLayer& waiting,
                         const std::string& cue) {
    // Covers both texts, so remains of the waiting text beside the cue count too, and is cut to
    // the frame.
    const QRect region = shown.frame.toRect().united(waiting.frame.toRect()).intersected(frame.rect());
    const double toCue = meanLayerDifference(frame, shown, region);
    EXPECT_LT(toCue, 6.0) << "the widget's rectangle differs from the reference rendering of cue " << cue;
    // Told apart only where the two renderings differ: texts that share most
    // of their glyphs (one digit of a small text) differ in a few pixels,
    // which the whole rectangle's coding noise would drown.
    const QColor background = frameBackground(frame);
    // All three pictures have the region's size and the same format, so one index means the same
    // channel in each.
    const QImage decoded = frame.copy(region).convertToFormat(QImage::Format_RGB888);
    const QImage a = compositedRegion(shown, background, region).convertToFormat(QImage::Format_RGB888);
    const QImage b = compositedRegion(waiting, background, region).convertToFormat(QImage::Format_RGB888);
    std::int64_t nearCue = 0;
    std::int64_t nearWaiting = 0;
    std::int64_t differing = 0;
    for (int row = 0; row < decoded.height() && !region.isEmpty(); ++row) {
        const uchar* f = decoded.constScanLine(row);
        const uchar* p = a.constScanLine(row);
        const uchar* q = b.constScanLine(row);
        for (int i = 0; i < decoded.width() * 3; ++i) {
            // Channels where the renderings are less than 24 apart say little about which text is
            // shown. With 200 for the cue and 100 for the waiting text, a decoded 190 adds 10 to
            // one sum and 90 to the other.
            if (std::abs(int(p[i]) - int(q[i])) < 24) continue;
            ++differing;
            nearCue += std::abs(int(f[i]) - int(p[i]));
            nearWaiting += std::abs(int(f[i]) - int(q[i]));
        }
    }
    // Without a differing channel both sums are 0 and the next check would blame the frame. An
    // empty region skips the loop and ends here as well.
    ASSERT_GT(differing, 0) << "the renderings of cue " << cue << " and of the waiting text are the same";
    EXPECT_LT(nearCue * 2, nearWaiting) << "the frame matches the waiting text as well as cue " << cue << " ("
                                        << differing << " differing values)";
}

} // namespace kestrin::test
