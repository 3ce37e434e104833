#include "families/psn/model/PSNMessages.h"

#include <QStringDecoder>

#include <bit>
#include <chrono>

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

ChunkHeader readChunkHeader(std::span<const std::uint8_t> datagram, std::size_t offset) {
    const std::uint16_t id = static_cast<std::uint16_t>(datagram[offset] | (datagram[offset + 1] << 8));
    const std::uint16_t word = static_cast<std::uint16_t>(datagram[offset + 2] | (datagram[offset + 3] << 8));
    return {id, static_cast<std::uint16_t>(word & 0x7FFF), (word & 0x8000) != 0};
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

float readFloat(std::span<const std::uint8_t> data, std::size_t offset) {
    const std::uint32_t bits = static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
                               (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
                               (static_cast<std::uint32_t>(data[offset + 3]) << 24);
    return std::bit_cast<float>(bits);
}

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

// Fails the parse when the header chunk is unreadable or not version 2.
std::optional<PSNError> checkHeader(const Chunk& chunk) {
    if (!chunk.data || chunk.data->size() < 12) return PSNError{PSNErrorCase::couldNotParseChunkHeader};
    const std::uint8_t major = (*chunk.data)[8];
    if (major != 2) return PSNError{PSNErrorCase::incompatibleVersion, 0, major};
    return std::nullopt;
}

AutoPoint::Vector readVector(std::span<const std::uint8_t> data) {
    return {double(readFloat(data, 0)), double(readFloat(data, 4)), double(readFloat(data, 8))};
}

} // namespace

ParseResult parsePacket(std::span<const std::uint8_t> datagram, AutoPoint::SourcePositionUnits positionUnits,
                        AutoPoint::SourceRotationUnits rotationUnits) {
    if (datagram.size() < 20) return PSNError{PSNErrorCase::packetTooSmall, std::int64_t(datagram.size())};
    const auto packetId = readChunkHeader(datagram, 0).identifier;
    if (packetId != dataPacketId && packetId != infoPacketId) return PSNError{PSNErrorCase::unrecognizedPacketId};
    const auto chunks = parseChunks(datagram, 0, datagram.size());
    if (chunks.empty()) return PSNError{PSNErrorCase::noInfo};

    const double factor = AutoPoint::millimetersPerUnit(positionUnits);
    const float pi = std::bit_cast<float>(0x40490FDAu);
    for (const auto& top : chunks) {
        if (top.identifier != packetId) return PSNError{PSNErrorCase::unrecognizedPacketId};
        if (top.subchunks.empty()) continue;
        QString systemName;
        for (const auto& sub : top.subchunks) {
            if (sub.identifier == 0x0000) {
                if (const auto failed = checkHeader(sub)) return *failed;
                continue;
            }
            if (packetId == infoPacketId) {
                if (sub.identifier == 0x0001) {
                    if (!sub.data) return PSNError{PSNErrorCase::noInfo};
                    if (auto text = trimmedText(*sub.data)) systemName = std::move(*text);
                } else if (sub.identifier == 0x0002) {
                    std::vector<AutoPointInfo> infos;
                    infos.reserve(sub.subchunks.size());
                    for (const auto& tracker : sub.subchunks) {
                        QString name;
                        for (const auto& field : tracker.subchunks)
                            if (field.identifier == 0x0000 && field.data)
                                if (auto text = trimmedText(*field.data)) name = std::move(*text);
                        infos.push_back({QString::number(tracker.identifier), systemName, name});
                    }
                    return infos;
                }
            } else if (sub.identifier == 0x0001) {
                const auto now = std::chrono::system_clock::now();
                std::vector<AutoPoint> points;
                points.reserve(sub.subchunks.size());
                for (const auto& tracker : sub.subchunks) {
                    AutoPoint::Vector position{}, orientation{};
                    for (const auto& field : tracker.subchunks) {
                        if (!field.data || field.data->size() < 12) continue;
                        if (field.identifier == 0x0000) position = readVector(*field.data);
                        else if (field.identifier == 0x0002) orientation = readVector(*field.data);
                    }
                    AutoPoint point;
                    point.address = QString::number(tracker.identifier);
                    for (int i = 0; i < 3; ++i) {
                        point.position[i] = position[i] * factor;
                        if (rotationUnits == AutoPoint::SourceRotationUnits::radians) {
                            const float degrees = (float(orientation[i]) * 180.0f) / pi;
                            point.rotation[i] = double(degrees);
                        } else {
                            point.rotation[i] = orientation[i];
                        }
                    }
                    point.lastReceived = now;
                    points.push_back(std::move(point));
                }
                return points;
            }
        }
    }
    return PSNError{PSNErrorCase::noInfo};
}

} // namespace kestrin::psn
