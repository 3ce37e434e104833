#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kestrin {

// Readers for binary protocol packets (MIDI Show Control, PRG, grandMA2).
// Every read checks the buffer: bytes beyond its end give none.
namespace Data {

using Bytes = std::span<const std::uint8_t>;

inline Bytes bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

std::optional<std::uint8_t> uint8(Bytes data, std::size_t offset);
// Big endian is network byte order; otherwise little endian. Unaligned is fine.
std::optional<std::uint16_t> uint16(Bytes data, std::size_t offset, bool bigEndian);
std::optional<std::uint32_t> uint32(Bytes data, std::size_t offset, bool bigEndian);
// The bytes as UTF-8 with NUL characters trimmed at both ends; none when the
// range leaves the buffer or the bytes are not UTF-8.
std::optional<QString> string(Bytes data, std::size_t offset, std::size_t length);

inline std::optional<std::uint8_t> uint8(const QByteArray& data, std::size_t offset) {
    return uint8(bytesOf(data), offset);
}
inline std::optional<std::uint16_t> uint16(const QByteArray& data, std::size_t offset, bool bigEndian) {
    return uint16(bytesOf(data), offset, bigEndian);
}
inline std::optional<std::uint32_t> uint32(const QByteArray& data, std::size_t offset, bool bigEndian) {
    return uint32(bytesOf(data), offset, bigEndian);
}
inline std::optional<QString> string(const QByteArray& data, std::size_t offset, std::size_t length) {
    return string(bytesOf(data), offset, length);
}

} // namespace Data

} // namespace kestrin
