// Static image widgets: the time a 24-megapixel JPEG takes to be read and
// checked (header, then the bounded decode), to be sized to a 1080p frame for
// the handler, and the refusal of a picture too large by its header alone,
// which must cost no decode.
#include "BenchSupport.h"
#include "models/layout/widgets/StaticImageReading.h"
#include "models/layout/widgets/StaticImageWidget.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {

using namespace kestrin;

QByteArray jpegOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(20, 40, 200));
    gradient.setColorAt(1, QColor(240, 180, 20));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 85);
    return bytes;
}

void BM_Read24MegapixelJpeg(benchmark::State& state) {
    const QByteArray bytes = jpegOf(6000, 4000);
    for (auto _ : state) {
        auto result = staticimage::read(bytes);
        if (!result.ok()) state.SkipWithError("the picture was refused");
        benchmark::DoNotOptimize(result.image.constBits());
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_Read24MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrepareFor1080pFrame(benchmark::State& state) {
    const auto picture = staticimage::read(jpegOf(6000, 4000)).image;
    const WidgetData data{QUuid::createUuid(), QPointF(0, 0), QSizeF(1920, 1080)};
    for (auto _ : state) {
        StaticImageWidgetHandler handler(data, Resolution(1920, 1080), {}, picture);
        benchmark::DoNotOptimize(handler.preparedImage().constBits());
    }
}
BENCHMARK(BM_PrepareFor1080pFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// A PNG header claiming 20000 x 20000: refused before any pixel is made.
void BM_RefuseByHeader(benchmark::State& state) {
    QByteArray header(13, 0);
    qToBigEndian<quint32>(20000, header.data());
    qToBigEndian<quint32>(20000, header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    QByteArray chunk(4, 0);
    qToBigEndian<quint32>(13, chunk.data());
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk + "IHDR" + header + QByteArray(4, 0) +
                             QByteArray(1 << 20, 0);
    for (auto _ : state) {
        auto result = staticimage::read(bytes);
        if (result.ok()) state.SkipWithError("a 20000 x 20000 picture was taken");
        benchmark::DoNotOptimize(result.refusal);
    }
}
BENCHMARK(BM_RefuseByHeader)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
