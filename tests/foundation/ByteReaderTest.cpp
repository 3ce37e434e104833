/*
 * Checks reading integers and UTF-8 text out of a byte array at a given offset. A read that does
 * not fit, or text that does not decode, has to come back as an empty optional.
 */
#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrin;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray data;
    for (int v : values) {
        // Values above 127 keep their bit pattern in the cast, so 0xFF is stored as the byte FF.
        data.append(static_cast<char>(v));
    }
    return data;
}

TEST(ByteReader, IntegersInBothByteOrders) {
    const auto data = bytes({0, 1, 2, 3, 4});
    EXPECT_EQ(Data::uint8(data, 4), 4);
    // Offset 1 covers the bytes 1 and 2: 1 * 256 + 2 = 258 in big-endian order, 2 * 256 + 1 = 513
    // in little-endian.
    EXPECT_EQ(Data::uint16(data, 1, true), 258);
    EXPECT_EQ(Data::uint16(data, 1, false), 513);
    EXPECT_EQ(Data::uint32(data, 1, true), 0x01020304u);
    EXPECT_EQ(Data::uint32(data, 1, false), 0x04030201u);
    EXPECT_EQ(Data::uint32(bytes({0xFF, 0xFE, 0xFD, 0xFC}), 0, true), 0xFFFEFDFCu);
}

TEST(ByteReader, ReadsBeyondTheEndGiveNone) {
    const auto data = bytes({0, 1, 2});
    const std::size_t huge = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(Data::uint8(data, 3), std::nullopt);
    EXPECT_EQ(Data::uint8(QByteArray(), 0), std::nullopt);
    EXPECT_EQ(Data::uint16(data, 2, true), std::nullopt);
    EXPECT_EQ(Data::uint32(data, 0, true), std::nullopt);
    // Adding the width to these offsets wraps around: huge + 2 gives 1 and huge - 1 + 4 gives 2,
    // both of which look as if they fit into three bytes.
    EXPECT_EQ(Data::uint16(data, huge, false), std::nullopt);
    EXPECT_EQ(Data::uint32(data, huge - 1, false), std::nullopt);
}

TEST(ByteReader, Strings) {
    const struct {
        QByteArray data;
        std::size_t offset;
        std::size_t length;
        std::optional<QString> text;
    } cases[] = {
        {bytes({'A', 'B', 0, 0}), 0, 4, QStringLiteral("AB")},
        {bytes({0, 'A', 0, 'B', 0}), 0, 5, QString::fromUtf8("A\0B", 3)},
        {bytes({'x', 'A', 'B'}), 1, 2, QStringLiteral("AB")},
        {bytes({'A', 'B'}), 2, 0, QString()},
        {bytes({0xC3, 0xA9}), 0, 2, QString::fromUtf8("é")},
        {bytes({0xFF, 0xFE}), 0, 2, std::nullopt},         // not UTF-8
        {bytes({'A', 0xC3}), 0, 2, std::nullopt},          // cut in the middle of a character
        {bytes({'A', 'B'}), 1, 2, std::nullopt},           // beyond the end
        {bytes({'A', 'B'}), 1, std::numeric_limits<std::size_t>::max(), std::nullopt}, // overflowing length
        {bytes({'A', 'B'}), 3, 0, std::nullopt},
    };
    // Zero bytes are dropped at both ends but kept in the middle.
    for (const auto& c : cases) {
        EXPECT_EQ(Data::string(c.data, c.offset, c.length), c.text) << c.data.toHex().toStdString();
    }
}

} // namespace
