#pragma once

#include "models/network/cuephoto/CuePhotoTags.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace kestrin {

// What a snapshot or cue photo says about itself.
struct StillDescription {
    // The file name without the extension: the TIFF description, IPTC caption
    // and EXIF user comment.
    QString name;
    // The EXIF original date, written in the current time zone.
    QDateTime captureDate;
    // Cue photos only: written as XMP in the application's own namespace.
    std::optional<CuePhotoTags> cueTags;
};

// The XMP namespace of cue photos and its prefix.
inline constexpr const char* cuePhotoNamespaceURI = "https://kestrinhq.app/cuephoto/1.0/";
inline constexpr const char* cuePhotoNamespacePrefix = "marlo";

// "Kestrin <version> by Marlo Solutions", built once per process.
const QString& cuePhotoSoftwareText();

struct EncodedStill {
    QByteArray bytes;
    // False when cue tags were given but their XMP block could not be built:
    // the photo is still written, without it.
    bool hasCueMetadata = false;
};

// A JPEG of the image at quality 0.9, orientation up, with the TIFF, IPTC
// and EXIF descriptions (and the cue XMP block). None, with the reason, when
// the image cannot be encoded. Main thread (the metadata library's namespace
// table is process-wide).
std::optional<EncodedStill> encodeStill(const QImage& image, const StillDescription& description, QString& error);

} // namespace kestrin
