/*
 * Reads integers and text at a given offset of a byte buffer. Each read passes the same range
 * check before it touches the data, and a failed check comes back as an empty optional. No
 * position is kept between calls, so the caller advances the offset.
 */
#include "foundation/ByteReader.h"

#include <QStringDecoder>

namespace kestrin::Data {

namespace {

// True when `length` bytes from `offset` lie inside the buffer (no overflow).
bool fits(Bytes data, std::size_t offset, std::size_t length) {
    // The first test keeps the subtraction from wrapping below zero; adding offset and length
    // instead could overflow.
    return offset <= data.size() && length <= data.size() - offset;
}

template <typename T>
std::optional<T> integer(Bytes data, std::size_t offset, bool bigEndian) {
    if (!fits(data, offset, sizeof(T))) {
        return std::nullopt;
    }
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // The most significant byte is taken first: little-endian bytes 34 12 are read from index
        // 1 down, giving 0x1234.
        const std::size_t index = bigEndian ? i : sizeof(T) - 1 - i;
        value = static_cast<T>((value << 8) | data[offset + index]);
    }
    return value;
}

} // namespace

std::optional<std::uint8_t> uint8(Bytes data, std::size_t offset) {
    if (!fits(data, offset, 1)) {
        return std::nullopt;
    }
    return data[offset];
}

std::optional<std::uint16_t> uint16(Bytes data, std::size_t offset, bool bigEndian) {
    return integer<std::uint16_t>(data, offset, bigEndian);
}

std::optional<std::uint32_t> uint32(Bytes data, std::size_t offset, bool bigEndian) {
    return integer<std::uint32_t>(data, offset, bigEndian);
}

std::optional<QString> string(Bytes data, std::size_t offset, std::size_t length) {
    if (!fits(data, offset, length)) {
        return std::nullopt;
    }
    // Stateless makes a sequence cut off at the end an error instead of being held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(data.data() + offset, static_cast<qsizetype>(length)));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    // Text of NULs alone ends up empty, not none; NULs between other characters stay.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QChar(0)) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QChar(0)) {
        --end;
    }
    return text.mid(begin, end - begin);
}

} // namespace kestrin::Data
