/*
 * Turns an image into JPEG bytes with descriptive metadata embedded. The image is compressed
 * first, then the bytes and a set of UTF-8 texts go through a function pointer to a separately
 * loaded module, which returns the finished file. A failure at either stage comes back as an empty
 * optional with the reason in the caller's error string. The outcome of loading the module, good
 * or bad, is shared by later stills.
 */
#include "models/recording/StillImage.h"

#include "foundation/BundleInfo.h"
#include "foundation/Formatters.h"

#include "models/recording/StillMetadata.h"

#include <turbojpeg.h>

#include <QTimeZone>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kestrin {

namespace {

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Looks at UTF-16 units, so both halves of a surrogate pair fail the test too; an empty text
// passes.
bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) return false;
    }
    return true;
}

// The stills module, opened with the first still rather than at start (an
// operator may never take one) and kept open for the life of the process.
struct StillMetadataModule {
    WriteStillMetadata write = nullptr;
    // Why the module cannot be used; empty when it can.
    QString error;

    static const StillMetadataModule& shared() {
        // Constructed on the first call only, so a failed load is not retried until the process
        // restarts.
        static const StillMetadataModule module;
        return module;
    }

private:
    StillMetadataModule() {
        // Beside this library, wherever it is installed.
        Dl_info self{};
        // The address of a function in this library makes dladdr report the file it was loaded
        // from.
        if (!::dladdr(reinterpret_cast<const void*>(&StillMetadataModule::shared), &self) || !self.dli_fname) {
            error = QStringLiteral("The image metadata module cannot be found.");
            return;
        }
        const std::string path = (std::filesystem::path(self.dli_fname).parent_path() / stillMetadataModuleName).string();
        // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of in the middle
        // of a still. The handle is never closed because write points into the module.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            error = QStringLiteral("The image metadata module cannot be opened: ") +
                    QString::fromLocal8Bit(reason ? reason : path.c_str());
            return;
        }
        // The cast is unchecked: the exported function must keep exactly the WriteStillMetadata
        // signature, and both sides the same StillMetadata layout.
        write = reinterpret_cast<WriteStillMetadata>(::dlsym(handle, stillMetadataFunctionName));
        if (!write) error = QStringLiteral("The image metadata module has no ") + QLatin1String(stillMetadataFunctionName);
    }
};

StillMetadata::CueBlock cueBlock(const CuePhotoTags& tags, const QTimeZone& zone) {
    StillMetadata::CueBlock block;
    block.namespaceURI = cuePhotoNamespaceURI;
    block.prefix = cuePhotoNamespacePrefix;
    block.simple = {
        {"CueNumber", utf8(tags.cueNumber)},
        {"CueTrigger", utf8(metadataText(tags.cueTrigger))},
        {"CaptureTime", utf8(tags.captureTimeText(zone))},
        {"ConsoleFamily", utf8(rawValue(tags.consoleFamily))},
    };
    for (const auto& entry : tags.cueScope) block.scope.push_back(utf8(entry));
    return block;
}

// The pixel layout turbojpeg reads the image's bytes in, when it can read
// them as they are. Alpha is dropped either way: a composited frame is opaque.
std::optional<int> directPixelFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Qt stores these formats as native 32-bit words, 0xAARRGGBB, so on a little-endian
        // machine the bytes lie in memory as B, G, R, A.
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
    // Checked after the conversion, so this catches a failed conversion as well as an empty input.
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
    // The row stride is passed because Qt pads rows to 4 bytes: 101 pixels of RGB888 take 303
    // bytes but are 304 apart. With jpeg null, turbojpeg allocates the output itself.
    const int failed = tjCompress2(handle.get(), rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                                   rgb.height(), pixelFormat, &jpeg, &size, TJSAMP_420, 90, 0);
    // Owned before the result is tested, so the buffer is freed on the failure path too.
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
    const StillMetadataModule& module = StillMetadataModule::shared();
    if (!module.write) {
        error = module.error;
        return std::nullopt;
    }
    // Read once, so that the date, subsecond and offset texts all refer to the same zone.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    StillMetadata metadata;
    metadata.name = utf8(description.name);
    metadata.software = utf8(cuePhotoSoftwareText());
    // The prefix names the character set of the comment: "Cue 12" becomes "charset=Ascii Cue 12",
    // while "Café" gets "charset=Unicode " because é is 0xE9.
    metadata.userComment = (isAscii(description.name) ? "charset=Ascii " : "charset=Unicode ") + metadata.name;
    metadata.dateTimeOriginal = utf8(Date::exifDateTimeText(description.captureDate, zone));
    metadata.subsecondOriginal = utf8(Date::exifSubsecondText(description.captureDate, zone));
    metadata.timeZoneOriginal = utf8(Date::exifTimeZoneOffsetText(description.captureDate, zone));
    if (description.cueTags) metadata.cue = cueBlock(*description.cueTags, zone);

    std::string written;
    std::string failure;
    EncodedStill encoded;
    // A cue block that cannot be built does not fail this call; it only leaves hasCueMetadata
    // false, as it also is when no cue tags were given.
    if (!module.write(jpeg->toStdString(), metadata, written, encoded.hasCueMetadata, failure)) {
        error = QString::fromStdString(failure);
        return std::nullopt;
    }
    encoded.bytes = QByteArray(written.data(), static_cast<qsizetype>(written.size()));
    return encoded;
}

} // namespace kestrin
