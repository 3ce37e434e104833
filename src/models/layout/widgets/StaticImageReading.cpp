#include "models/layout/widgets/StaticImageReading.h"

#include "foundation/LocalizedStringResource.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace kestrin {

QString description(StaticImageRefusal refusal) {
    switch (refusal) {
    case StaticImageRefusal::unreadable: return localized("WIDGET_STATIC_IMAGE_REFUSED_UNREADABLE");
    case StaticImageRefusal::unsupportedFormat: return localized("WIDGET_STATIC_IMAGE_REFUSED_FORMAT");
    case StaticImageRefusal::tooLarge: return localized("WIDGET_STATIC_IMAGE_REFUSED_TOO_LARGE");
    case StaticImageRefusal::damaged: return localized("WIDGET_STATIC_IMAGE_REFUSED_DAMAGED");
    }
    return {};
}

namespace staticimage {
namespace {

StaticImageReadResult refused(StaticImageRefusal refusal) { return {QImage(), refusal}; }

bool withinLimits(QSize size) {
    if (size.width() <= 0 || size.height() <= 0) return false;
    if (size.width() > maximumSide || size.height() > maximumSide) return false;
    return static_cast<long long>(size.width()) * size.height() <= maximumPixels;
}

// Some readers (JPEG, BMP) fill a cut-short file with grey and call it read;
// the file's own framing tells.
bool looksCutShort(const QByteArray& format, const QByteArray& bytes) {
    if (format == "jpeg" || format == "jpg") {
        // The entropy-coded data never holds FF D9, so the end marker must
        // follow the last start of scan.
        const auto lastScan = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
        if (lastScan < 0) return true;
        return bytes.indexOf(QByteArray("\xFF\xD9", 2), lastScan) < 0;
    }
    if (format == "bmp" && bytes.size() >= 6) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        const quint32 declared = p[2] | (p[3] << 8) | (p[4] << 16) | (static_cast<quint32>(p[5]) << 24);
        return declared > static_cast<quint32>(bytes.size());
    }
    return false;
}

} // namespace

std::optional<QSize> headerSize(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, ec))) return std::nullopt;
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return size;
}

StaticImageReadResult read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly)) return refused(StaticImageRefusal::unreadable);
    return read(buffer);
}

StaticImageReadResult read(QIODevice& device) {
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly)) return refused(StaticImageRefusal::unreadable);
    // The framing check needs the whole file; pictures past the pixel limit
    // are refused by their header before this matters.
    const QByteArray bytes = device.readAll();
    if (bytes.isEmpty()) return refused(StaticImageRefusal::damaged);
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(allocationLimitMegabytes);
    const QByteArray format = reader.format();
    if (format.isEmpty() || !reader.canRead()) return refused(StaticImageRefusal::unsupportedFormat);
    if (looksCutShort(format, bytes)) return refused(StaticImageRefusal::damaged);

    std::vector<QImage> images;
    int width = 0;
    int height = 0;
    long long decodedPixels = 0;
    for (int index = 0; index < maximumImages; ++index) {
        const QSize size = reader.size();
        // A header that does not give a size is a refusal too: the decode
        // would have no bound but the allocation limit.
        if (!size.isValid()) return refused(StaticImageRefusal::damaged);
        if (!withinLimits(size)) return refused(StaticImageRefusal::tooLarge);
        decodedPixels += static_cast<long long>(size.width()) * size.height();
        if (decodedPixels > 2 * maximumPixels) return refused(StaticImageRefusal::tooLarge);
        QImage image;
        if (!reader.read(&image) || image.isNull()) return refused(StaticImageRefusal::damaged);
        // A header that lied about the size is caught here.
        if (!withinLimits(image.size())) return refused(StaticImageRefusal::tooLarge);
        width = std::max(width, image.width());
        height = std::max(height, image.height());
        images.push_back(std::move(image));
        if (!reader.jumpToNextImage()) break;
    }
    if (images.empty()) return refused(StaticImageRefusal::damaged);
    if (static_cast<long long>(width) * height > maximumPixels) return refused(StaticImageRefusal::tooLarge);

    // The largest image stands for the file, drawn at the combined size.
    const auto best = std::max_element(images.begin(), images.end(), [](const QImage& a, const QImage& b) {
        return static_cast<long long>(a.width()) * a.height() < static_cast<long long>(b.width()) * b.height();
    });
    QImage picture = best->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.size() != QSize(width, height))
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) return refused(StaticImageRefusal::tooLarge);
    return {std::move(picture), std::nullopt};
}

StaticImageReadResult readFile(const std::filesystem::path& file) {
    QFile device(QString::fromStdString(file.string()));
    // Only a regular file: a FIFO or device node in the folder would block or never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(file, ec))) return refused(StaticImageRefusal::unreadable);
    if (!device.open(QIODevice::ReadOnly)) return refused(StaticImageRefusal::unreadable);
    // Nothing past what the largest allowed picture could take compressed.
    if (device.size() > 512LL * 1024 * 1024) return refused(StaticImageRefusal::tooLarge);
    // A header past the limits is refused before the whole file is read in.
    {
        QImageReader header(&device);
        header.setDecideFormatFromContent(true);
        const QSize size = header.size();
        if (size.isValid() && !withinLimits(size)) return refused(StaticImageRefusal::tooLarge);
    }
    if (!device.seek(0)) return refused(StaticImageRefusal::unreadable);
    return read(device);
}

} // namespace staticimage
} // namespace kestrin
