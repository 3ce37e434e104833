#include "families/prg/model/PRGPacket.h"

#include "foundation/ByteReader.h"

#include <cstdlib>
#include <optional>

namespace kestrin {

QString PRGError::text() const {
    switch (error) {
    case Case::packetTooSmall: return QStringLiteral("The packet length %1 is too small.").arg(length);
    case Case::couldNotParsePrimarySecondary: return QStringLiteral("The primary/secondary could not be parsed.");
    case Case::couldNotParseShowNumber: return QStringLiteral("The show number could not be parsed.");
    case Case::couldNotParseVersionNumber: return QStringLiteral("The version number could not be parsed.");
    case Case::couldNotParseSystemOptions: return QStringLiteral("The system options could not be parsed.");
    case Case::couldNotParseCueInfo: return QStringLiteral("The cue information could not be parsed.");
    }
    return QStringLiteral("The cue information could not be parsed.");
}

namespace PRGPacket {

namespace {

std::optional<std::int64_t> int32At(Data::Bytes bytes, std::size_t offset) {
    const auto raw = Data::uint32(bytes, offset, /*bigEndian=*/false);
    if (!raw) return std::nullopt;
    return static_cast<std::int32_t>(*raw);
}

// Tab and the Unicode space separators; a line break is part of the text.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString cueNumberText(std::int32_t hundredths) {
    const std::int64_t value = hundredths; // INT32_MIN has no 32-bit negation
    const std::int64_t magnitude = std::llabs(value);
    QString text = QString::number(magnitude / 100);
    if (const std::int64_t fraction = magnitude % 100; fraction != 0) {
        text += u'.';
        text += QString::number(fraction / 10);
        if (fraction % 10 != 0) text += QString::number(fraction % 10);
    }
    return value < 0 ? u'-' + text : text;
}

std::variant<PRGInfo, PRGError> decode(std::span<const std::uint8_t> datagram) {
    using Case = PRGError::Case;
    if (datagram.size() < lookedAtBytes)
        return PRGError{Case::packetTooSmall, static_cast<std::int64_t>(datagram.size())};
    PRGInfo info;
    const auto primarySecondary = int32At(datagram, 0);
    if (!primarySecondary) return PRGError{Case::couldNotParsePrimarySecondary};
    const auto showNumber = int32At(datagram, 4);
    if (!showNumber) return PRGError{Case::couldNotParseShowNumber};
    const auto versionNumber = int32At(datagram, 8);
    if (!versionNumber) return PRGError{Case::couldNotParseVersionNumber};
    const auto options = Data::uint8(datagram, systemOptionsOffset);
    if (!options) return PRGError{Case::couldNotParseSystemOptions};
    const auto number = int32At(datagram, cueNumberOffset);
    if (!number) return PRGError{Case::couldNotParseCueInfo};
    const auto conditional = Data::string(datagram, conditionalOffset, conditionalLength);
    const auto description = Data::string(datagram, descriptionOffset, descriptionLength);
    if (!conditional || !description) return PRGError{Case::couldNotParseCueInfo};
    info.primarySecondary = *primarySecondary;
    info.showNumber = *showNumber;
    info.versionNumber = *versionNumber;
    info.systemOptions.rawValue = *options;
    info.cue = PRGCue{cueNumberText(static_cast<std::int32_t>(*number)), *conditional, trimmedBlanks(*description)};
    return info;
}

} // namespace PRGPacket

} // namespace kestrin
