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

// fillRect covers the whole image, because QImage's constructor leaves its pixels uninitialised.
// The painter ends before save, so the encoder reads a finished picture.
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

// The JPEG is built before the loop, so its encoding stays out of the timing.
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

// read runs once here, so the loop times only the handler's construction and preparedImage on a
// picture already decoded.
void BM_PrepareFor1080pFrame(benchmark::State& state) {
    const auto picture = staticimage::read(jpegOf(6000, 4000)).image;
    const WidgetData data{QUuid::createUuid(), QPointF(0, 0), QSizeF(1920, 1080)};
    for (auto _ : state) {
        StaticImageWidgetHandler handler(data, Resolution(1920, 1080), {}, picture);
        benchmark::DoNotOptimize(handler.preparedImage().constBits());
    }
}
BENCHMARK(BM_PrepareFor1080pFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Bitwise CRC-32 as PNG uses it. When the low bit is 1, 0u - 1u is all ones and the polynomial is
// applied; when it is 0, crc is only shifted. The unsigned char keeps bytes from 0x80 up from
// sign-extending into the high bits.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the body alone, while the CRC covers type and body: a 13-byte IHDR body gives
// 4 + 4 + 13 + 4 = 25 bytes. type must hold at least four characters.
QByteArray chunk(const char* type, const QByteArray& body) {
    QByteArray out(4, 0);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + typed + crc;
}

// A PNG header claiming 20000 x 20000: refused before any pixel is made.
void BM_RefuseByHeader(benchmark::State& state) {
    QByteArray header(13, 0);
    qToBigEndian<quint32>(20000, header.data());
    qToBigEndian<quint32>(20000, header.data() + 4);
    // Bit depth 8 and colour type 6, RGBA: at 4 bytes a pixel the claimed size would need 1.6 GB.
    header[8] = 8;
    header[9] = 6;
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                             chunk("IDAT", QByteArray(1 << 20, 0)) + chunk("IEND", {});
    for (auto _ : state) {
        auto result = staticimage::read(bytes);
        // The reason itself is compared, since the zero-filled IDAT is no valid zlib stream and a
        // refusal for broken pixel data must not pass.
        if (result.refusal != StaticImageRefusal::tooLarge) state.SkipWithError("not refused for its size");
        benchmark::DoNotOptimize(result.refusal);
    }
}
BENCHMARK(BM_RefuseByHeader)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return kestrin::bench::runWithQt(argc, argv); }
