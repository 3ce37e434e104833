#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <optional>

class QIODevice;

namespace kestrin {

// Why a picture file was not taken. Every refusal is decided before the
// picture is decoded in full where the header already tells.
enum class StaticImageRefusal {
    unreadable,        // the file cannot be opened
    unsupportedFormat, // no image reader knows its content
    tooLarge,          // its header asks for more pixels than a widget may hold
    damaged,           // the header or the data are broken or cut short
};

// The operator's wording of a refusal, for the editor and the log.
QString description(StaticImageRefusal refusal);

// A picture read for a static image widget: every image the file holds (each
// size or page), drawn at (the largest width, the largest height) among them.
struct StaticImageReadResult {
    QImage image;
    std::optional<StaticImageRefusal> refusal;
    bool ok() const noexcept { return !refusal.has_value(); }
};

// The reader of picture files from outside (the operator's files and the
// images of imported documents). Pure: no widget, no main thread.
namespace staticimage {
// Limits of what a widget takes, checked against the header first.
inline constexpr int maximumSide = 16384;
inline constexpr long long maximumPixels = 50'000'000;
// Images of a file that are looked at; further ones are ignored.
inline constexpr int maximumImages = 64;
// The readers' own allocation limit for one decode, in megabytes.
inline constexpr int allocationLimitMegabytes = 256;

// The header-only size of the file's first image; none when unreadable.
std::optional<QSize> headerSize(const std::filesystem::path& file);
StaticImageReadResult read(QIODevice& device);
StaticImageReadResult read(const QByteArray& bytes);
StaticImageReadResult readFile(const std::filesystem::path& file);
} // namespace staticimage

} // namespace kestrin
