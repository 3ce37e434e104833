#include "families/psn/model/PSNMessages.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>

namespace kestrin::psn {

std::string PSNError::description() const {
    switch (error) {
    case PSNErrorCase::packetTooSmall: return "The packet length " + std::to_string(length) + " is too small.";
    case PSNErrorCase::incompatibleVersion:
        return "Version " + (version ? std::to_string(*version) : std::string("unknown")) + " is incompatible.";
    case PSNErrorCase::couldNotParseChunkHeader: return "The chunk header could not be parsed.";
    case PSNErrorCase::unrecognizedPacketId: return "The packet id was not recognized.";
    case PSNErrorCase::noInfo: return "No information was found.";
    }
    return {};
}

namespace {

// Here, not through the exported readers: those a shared library may not
// inline, and a datagram has a hundred chunk headers or more.
// The four bytes of a header in one load.
[[gnu::always_inline]] inline std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    std::uint32_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    return bits;
}

[[gnu::always_inline]] inline ChunkHeader headerAt(const std::uint8_t* bytes) {
    const std::uint32_t bits = littleEndian32(bytes);
    return {static_cast<std::uint16_t>(bits & 0xFFFF), static_cast<std::uint16_t>((bits >> 16) & 0x7FFF),
            (bits & 0x80000000u) != 0};
}

[[gnu::always_inline]] inline ChunkHeader headerAt(std::span<const std::uint8_t> datagram, std::size_t offset) {
    return headerAt(datagram.data() + offset);
}

[[gnu::always_inline]] inline float floatAt(const std::uint8_t* bytes) {
    return std::bit_cast<float>(littleEndian32(bytes));
}

} // namespace

ChunkHeader readChunkHeader(std::span<const std::uint8_t> datagram, std::size_t offset) {
    return headerAt(datagram, offset);
}

std::vector<Chunk> parseChunks(std::span<const std::uint8_t> datagram, std::size_t start, std::size_t length,
                               int depth) {
    std::vector<Chunk> out;
    if (depth >= maximumDepth || start > datagram.size()) return out;
    // A parent's declared length may reach past the datagram: clamp it.
    const std::size_t end = std::min(datagram.size(), start + length);
    std::size_t p = start;
    while (p < end && end - p >= 4) {
        const auto header = readChunkHeader(datagram, p);
        const std::size_t dataStart = p + 4;
        Chunk chunk{header.identifier, header.length, {}, std::nullopt};
        if (header.hasSubchunks) {
            chunk.subchunks = parseChunks(datagram, dataStart, header.length, depth + 1);
        } else {
            if (dataStart + header.length > datagram.size()) return out;
            chunk.data = datagram.subspan(dataStart, header.length);
        }
        out.push_back(std::move(chunk));
        p = dataStart + header.length;
        if (p > end) break;
    }
    return out;
}

float readFloat(std::span<const std::uint8_t> data, std::size_t offset) { return floatAt(data.data() + offset); }

namespace {

// UTF-8 text without U+0000 at either end; none when the bytes are not UTF-8.
std::optional<QString> trimmedText(std::span<const std::uint8_t> bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == QChar(0)) ++first;
    while (last > first && text[last - 1] == QChar(0)) --last;
    return text.mid(first, last - first);
}

} // namespace

namespace {

// One chunk seen in place: where its data lies, nothing copied.
struct ChunkRef {
    std::uint16_t identifier = 0;
    std::size_t begin = 0;  // of its data
    std::size_t length = 0;
    bool nested = false;
};

// Walks the chunks of [start, start + length) as parseChunks lists them,
// without building the tree: visit returns false to stop. The same rules:
// fewer than 4 bytes left end the range, a data chunk past the datagram's
// end ends it, and nesting below maximumDepth is not read.
template <class Visit>
void forEachChunk(std::span<const std::uint8_t> datagram, std::size_t start, std::size_t length, int depth,
                  Visit&& visit) {
    if (depth >= maximumDepth || start > datagram.size()) return;
    const std::size_t end = std::min(datagram.size(), start + length);
    std::size_t p = start;
    while (p < end && end - p >= 4) {
        const auto header = headerAt(datagram, p);
        const std::size_t dataStart = p + 4;
        if (!header.hasSubchunks && dataStart + header.length > datagram.size()) return;
        if (!visit(ChunkRef{header.identifier, dataStart, header.length, header.hasSubchunks})) return;
        p = dataStart + header.length;
        if (p > end) break;
    }
}

std::span<const std::uint8_t> dataOf(std::span<const std::uint8_t> datagram, const ChunkRef& chunk) {
    return datagram.subspan(chunk.begin, chunk.length);
}

// A data packet's tracker list [start, start + length), walked as
// forEachChunk walks it (depths 2 and 3, the same bounds and stops) but in
// one loop over the bytes with one load per chunk header, and the unit
// choice made once per list: it runs for every tracker of every datagram.
template <bool radians>
void readTrackers(const std::uint8_t* bytes, std::size_t size, std::size_t start, std::size_t length, double factor,
                  std::vector<NumberedAutoPoint>& trackers) {
    if (start > size) return;
    const std::size_t end = std::min(size, start + length);
    std::size_t p = start;
    while (p < end && end - p >= 4) {
        const ChunkHeader tracker = headerAt(bytes + p);
        const std::size_t dataStart = p + 4;
        if (!tracker.hasSubchunks && dataStart + tracker.length > size) return;
        float position[3] = {0, 0, 0};
        float orientation[3] = {0, 0, 0};
        if (tracker.hasSubchunks) {
            const std::size_t fieldsEnd = std::min(size, dataStart + tracker.length);
            for (std::size_t q = dataStart; q < fieldsEnd && fieldsEnd - q >= 4;) {
                const ChunkHeader field = headerAt(bytes + q);
                const std::size_t fieldStart = q + 4;
                if (!field.hasSubchunks) {
                    if (fieldStart + field.length > size) break;
                    float* into = field.length < 12          ? nullptr
                                  : field.identifier == 0x0000 ? position
                                  : field.identifier == 0x0002 ? orientation
                                                               : nullptr;
                    if (into)
                        for (int i = 0; i < 3; ++i) into[i] = floatAt(bytes + fieldStart + 4 * i);
                }
                q = fieldStart + field.length;
                if (q > fieldsEnd) break;
            }
        }
        NumberedAutoPoint& point = trackers.emplace_back();
        point.number = tracker.identifier;
        for (int i = 0; i < 3; ++i) {
            point.position[i] = double(position[i]) * factor;
            point.rotation[i] = radians ? double(degreesFromRadians(orientation[i])) : double(orientation[i]);
        }
        p = dataStart + tracker.length;
        if (p > end) break;
    }
}

} // namespace

ReadResult readPacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                      AutoPoint::SourceRotationUnits rotationUnits, std::vector<NumberedAutoPoint>& trackers) {
    trackers.clear();
    if (datagram.size() < 20) return PSNError{PSNErrorCase::packetTooSmall, std::int64_t(datagram.size())};
    const auto packetId = headerAt(datagram, 0).identifier;
    if (packetId != dataPacketId && packetId != infoPacketId) return PSNError{PSNErrorCase::unrecognizedPacketId};

    const double factor = AutoPoint::millimetersPerUnit(positionUnits);
    std::optional<ReadResult> result;
    forEachChunk(datagram, 0, datagram.size(), 0, [&](const ChunkRef& top) {
        if (top.identifier != packetId) {
            result = PSNError{PSNErrorCase::unrecognizedPacketId};
            return false;
        }
        if (!top.nested) return true; // passed over
        QString systemName;
        forEachChunk(datagram, top.begin, top.length, 1, [&](const ChunkRef& sub) {
            if (sub.identifier == 0x0000) {
                if (sub.nested || sub.length < 12) {
                    result = PSNError{PSNErrorCase::couldNotParseChunkHeader};
                    return false;
                }
                const std::uint8_t major = datagram[sub.begin + 8];
                if (major != 2) {
                    result = PSNError{PSNErrorCase::incompatibleVersion, 0, major};
                    return false;
                }
                return true;
            }
            if (packetId == infoPacketId) {
                if (sub.identifier == 0x0001) {
                    if (sub.nested) {
                        result = PSNError{PSNErrorCase::noInfo};
                        return false;
                    }
                    if (auto text = trimmedText(dataOf(datagram, sub))) systemName = std::move(*text);
                } else if (sub.identifier == 0x0002) {
                    std::vector<AutoPointInfo> infos;
                    if (sub.nested)
                        forEachChunk(datagram, sub.begin, sub.length, 2, [&](const ChunkRef& tracker) {
                            QString name;
                            if (tracker.nested)
                                forEachChunk(datagram, tracker.begin, tracker.length, 3, [&](const ChunkRef& field) {
                                    if (field.identifier == 0x0000 && !field.nested)
                                        if (auto text = trimmedText(dataOf(datagram, field))) name = std::move(*text);
                                    return true;
                                });
                            infos.push_back({numberedAutoPointAddress(tracker.identifier), systemName, name});
                            return true;
                        });
                    result = std::move(infos);
                    return false;
                }
                return true;
            }
            if (sub.identifier != 0x0001) return true;
            if (sub.nested) {
                if (rotationUnits == AutoPoint::SourceRotationUnits::radians)
                    readTrackers<true>(datagram.data(), datagram.size(), sub.begin, sub.length, factor, trackers);
                else
                    readTrackers<false>(datagram.data(), datagram.size(), sub.begin, sub.length, factor, trackers);
            }
            result = TrackersRead{};
            return false;
        });
        return !result;
    });
    if (result) return std::move(*result);
    return PSNError{PSNErrorCase::noInfo};
}

ParseResult parsePacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                        AutoPoint::SourceRotationUnits rotationUnits) {
    std::vector<NumberedAutoPoint> trackers;
    auto read = readPacket(datagram, positionUnits, rotationUnits, trackers);
    if (auto* infos = std::get_if<std::vector<AutoPointInfo>>(&read)) return std::move(*infos);
    if (auto* error = std::get_if<PSNError>(&read)) return std::move(*error);
    const auto now = std::chrono::system_clock::now();
    std::vector<AutoPoint> points;
    points.reserve(trackers.size());
    for (const auto& tracker : trackers) {
        AutoPoint& point = points.emplace_back();
        point.address = numberedAutoPointAddress(tracker.number);
        point.position = tracker.position;
        point.rotation = tracker.rotation;
        point.lastReceived = now;
    }
    return points;
}

} // namespace kestrin::psn
