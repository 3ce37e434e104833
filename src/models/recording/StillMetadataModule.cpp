// Built as a module of its own rather than into the core library: the
// metadata library serves only snapshots and cue photos, and linked at start
// it kept about 1.5 MB of the program resident.
#include "models/recording/StillMetadata.h"

#include <exiv2/exiv2.hpp>

namespace kestrin {
namespace {

// The cue's XMP block, built only through the metadata library so that no
// console text can shape the XML. None, never a partial block, when any step
// fails.
std::optional<Exiv2::XmpData> makeCueBlock(const StillMetadata::CueBlock& cue) {
    try {
        Exiv2::XmpData xmp;
        Exiv2::XmpProperties::registerNs(cue.namespaceURI, cue.prefix);
        const std::string prefix = "Xmp." + cue.prefix + ".";
        for (const auto& [name, value] : cue.simple) {
            Exiv2::XmpTextValue text(value);
            if (xmp.add(Exiv2::XmpKey(prefix + name), &text) != 0) return std::nullopt;
        }
        Exiv2::XmpArrayValue scope(Exiv2::xmpSeq);
        for (const auto& entry : cue.scope) {
            if (scope.read(entry) != 0) return std::nullopt;
        }
        if (static_cast<std::size_t>(scope.count()) != cue.scope.size()) return std::nullopt;
        if (xmp.add(Exiv2::XmpKey(prefix + "CueScope"), &scope) != 0) return std::nullopt;
        return xmp;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace
} // namespace kestrin

extern "C" [[gnu::visibility("default")]] bool kestrinWriteStillMetadata(const std::string& jpeg,
                                                                         const kestrin::StillMetadata& metadata,
                                                                         std::string& out, bool& cueWritten,
                                                                         std::string& error) {
    using kestrin::StillMetadata;
    // The library's own warnings would reach stderr, not our log.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    cueWritten = false;
    try {
        auto still = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jpeg.data()),
                                               static_cast<long>(jpeg.size()));
        still->readMetadata();

        Exiv2::ExifData& exif = still->exifData();
        exif["Exif.Image.ImageDescription"] = metadata.name;
        exif["Exif.Image.Software"] = metadata.software;
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
        exif["Exif.Photo.UserComment"] = metadata.userComment;
        exif["Exif.Photo.DateTimeOriginal"] = metadata.dateTimeOriginal;
        exif["Exif.Photo.SubSecTimeOriginal"] = metadata.subsecondOriginal;
        exif["Exif.Photo.OffsetTimeOriginal"] = metadata.timeZoneOriginal;

        Exiv2::IptcData& iptc = still->iptcData();
        // ESC % G: the caption is UTF-8.
        iptc["Iptc.Envelope.CharacterSet"] = std::string("\x1b%G");
        iptc["Iptc.Application2.Caption"] = metadata.name;

        if (metadata.cue) {
            if (auto xmp = kestrin::makeCueBlock(*metadata.cue)) {
                still->setXmpData(*xmp);
                cueWritten = true;
            }
        }
        still->writeMetadata();
        Exiv2::BasicIo& io = still->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
        if (buffer.size_ <= 0) {
            error = "The image has no data.";
            return false;
        }
        out.assign(reinterpret_cast<const char*>(buffer.pData_), static_cast<std::size_t>(buffer.size_));
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}
