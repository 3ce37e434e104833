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

using detail::floatAt;
using detail::headerAt;

[[gnu::always_inline]] inline ChunkHeader headerAt(std::span<const std::uint8_t> datagram, std::size_t offset) {
    return headerAt(datagram.data() + offset);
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

} // namespace

LocateResult locatePacket(std::span<const std::uint8_t> datagram) {
    if (datagram.size() < 20) return PSNError{PSNErrorCase::packetTooSmall, std::int64_t(datagram.size())};
    const auto packetId = headerAt(datagram, 0).identifier;
    if (packetId != dataPacketId && packetId != infoPacketId) return PSNError{PSNErrorCase::unrecognizedPacketId};

    std::optional<LocateResult> result;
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
            result = TrackerList{sub.begin, sub.length, sub.nested};
            return false;
        });
        return !result;
    });
    if (result) return std::move(*result);
    return PSNError{PSNErrorCase::noInfo};
}

ReadResult readPacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                      AutoPoint::SourceRotationUnits rotationUnits, std::vector<NumberedAutoPoint>& trackers) {
    trackers.clear();
    auto located = locatePacket(datagram);
    if (auto* infos = std::get_if<std::vector<AutoPointInfo>>(&located)) return std::move(*infos);
    if (auto* error = std::get_if<PSNError>(&located)) return std::move(*error);
    readTrackers(datagram, std::get<TrackerList>(located), positionUnits, rotationUnits,
                 [&](const NumberedAutoPoint& point) { trackers.push_back(point); });
    return TrackersRead{};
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
