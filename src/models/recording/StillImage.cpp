#include "models/recording/StillImage.h"

#include "foundation/BundleInfo.h"
#include "foundation/Formatters.h"

#include <exiv2/exiv2.hpp>
#include <turbojpeg.h>

#include <QTimeZone>

#include <memory>
#include <string>

namespace kestrin {

namespace {

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) return false;
    }
    return true;
}

// The cue's XMP block, built only through the metadata library so that no
// console text can shape the XML. None, never a partial block, when any step
// fails.
std::optional<Exiv2::XmpData> makeCuePhotoMetadata(const CuePhotoTags& tags, const QTimeZone& zone) {
    try {
        Exiv2::XmpData xmp;
        Exiv2::XmpProperties::registerNs(cuePhotoNamespaceURI, cuePhotoNamespacePrefix);
        const std::string prefix = std::string("Xmp.") + cuePhotoNamespacePrefix + ".";
        const std::pair<const char*, QString> simple[] = {
            {"CueNumber", tags.cueNumber},
            {"CueTrigger", metadataText(tags.cueTrigger)},
            {"CaptureTime", tags.captureTimeText(zone)},
            {"ConsoleFamily", rawValue(tags.consoleFamily)},
        };
        for (const auto& [name, value] : simple) {
            Exiv2::XmpTextValue text(utf8(value));
            if (xmp.add(Exiv2::XmpKey(prefix + name), &text) != 0) return std::nullopt;
        }
        Exiv2::XmpArrayValue scope(Exiv2::xmpSeq);
        for (const auto& entry : tags.cueScope) {
            if (scope.read(utf8(entry)) != 0) return std::nullopt;
        }
        if (static_cast<std::size_t>(scope.count()) != tags.cueScope.size()) return std::nullopt;
        if (xmp.add(Exiv2::XmpKey(prefix + "CueScope"), &scope) != 0) return std::nullopt;
        return xmp;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The pixel layout turbojpeg reads the image's bytes in, when it can read
// them as they are. Alpha is dropped either way: a composited frame is opaque.
std::optional<int> directPixelFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return TJPF_RGBX;
    case QImage::Format_RGB888:
        return TJPF_RGB;
    case QImage::Format_BGR888:
        return TJPF_BGR;
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> compressJpeg(const QImage& image, QString& error) {
    // Read in place where possible: Qt converts large images on its thread
    // pool, which the stills have no need of.
    const auto direct = directPixelFormat(image.format());
    const QImage rgb = direct ? image : image.convertToFormat(QImage::Format_RGBX8888);
    const int pixelFormat = direct ? *direct : TJPF_RGBX;
    if (rgb.isNull() || rgb.width() <= 0 || rgb.height() <= 0) {
        error = QStringLiteral("The image is empty.");
        return std::nullopt;
    }
    std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
    if (!handle) {
        error = QString::fromUtf8(tjGetErrorStr2(nullptr));
        return std::nullopt;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(handle.get(), rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                                   rgb.height(), pixelFormat, &jpeg, &size, TJSAMP_420, 90, 0);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    if (failed != 0 || !jpeg) {
        error = QString::fromUtf8(tjGetErrorStr2(handle.get()));
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size));
}

} // namespace

const QString& cuePhotoSoftwareText() {
    static const QString text = QStringLiteral("Kestrin ") + AppVersionRecord::shared().appVersionDisplayText() +
                                QStringLiteral(" by Marlo Solutions");
    return text;
}

std::optional<EncodedStill> encodeStill(const QImage& image, const StillDescription& description, QString& error) {
    auto jpeg = compressJpeg(image, error);
    if (!jpeg) return std::nullopt;
    // The library's own warnings would reach stderr, not our log.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    try {
        auto still = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg->constData()),
                                               static_cast<long>(jpeg->size()));
        still->readMetadata();
        const std::string name = utf8(description.name);

        Exiv2::ExifData& exif = still->exifData();
        exif["Exif.Image.ImageDescription"] = name;
        exif["Exif.Image.Software"] = utf8(cuePhotoSoftwareText());
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
        exif["Exif.Photo.UserComment"] = (isAscii(description.name) ? "charset=Ascii " : "charset=Unicode ") + name;
        exif["Exif.Photo.DateTimeOriginal"] = utf8(Date::exifDateTimeText(description.captureDate, zone));
        exif["Exif.Photo.SubSecTimeOriginal"] = utf8(Date::exifSubsecondText(description.captureDate, zone));
        exif["Exif.Photo.OffsetTimeOriginal"] = utf8(Date::exifTimeZoneOffsetText(description.captureDate, zone));

        Exiv2::IptcData& iptc = still->iptcData();
        // ESC % G: the caption is UTF-8.
        iptc["Iptc.Envelope.CharacterSet"] = std::string("\x1b%G");
        iptc["Iptc.Application2.Caption"] = name;

        EncodedStill encoded;
        if (description.cueTags) {
            if (auto xmp = makeCuePhotoMetadata(*description.cueTags, zone)) {
                still->setXmpData(*xmp);
                encoded.hasCueMetadata = true;
            }
        }
        still->writeMetadata();
        Exiv2::BasicIo& io = still->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
        if (buffer.size_ <= 0) {
            error = QStringLiteral("The image has no data.");
            return std::nullopt;
        }
        encoded.bytes = QByteArray(reinterpret_cast<const char*>(buffer.pData_), buffer.size_);
        return encoded;
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
        return std::nullopt;
    }
}

} // namespace kestrin
