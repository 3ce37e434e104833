#include "models/network/midi/MSCShowControlText.h"

#include "foundation/LocalizedStringResource.h"

#include <QRegularExpression>
#include <QStringList>

#include <fmt/format.h>

#include <vector>

namespace kestrin {

QString timecodeFrameRateLabel(TimecodeFrameRate rate) {
    switch (rate) {
    case TimecodeFrameRate::fps24: return localized("COMMON_TIMECODE_FRAME_RATE_24");
    case TimecodeFrameRate::fps25: return localized("COMMON_TIMECODE_FRAME_RATE_25");
    case TimecodeFrameRate::df30: return localized("COMMON_TIMECODE_FRAME_RATE_30");
    case TimecodeFrameRate::nd30: return localized("COMMON_TIMECODE_FRAME_RATE_30_ND");
    case TimecodeFrameRate::invalid: break;
    }
    return localized("COMMON_TIMECODE_FRAME_RATE_INVALID");
}

QString TimecodeTexts::twoDigits(std::uint8_t value) { return QString::fromStdString(fmt::format("{:02}", value)); }

QString TimecodeTexts::fractionsDecimalText(double fractions) {
    static const QRegularExpression leadingZeros(QStringLiteral("^0*"));
    return QString::fromStdString(fmt::format("{:.2f}", fractions)).replace(leadingZeros, QString());
}

std::optional<MIDITimecode> parseMSCTime(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    MIDITimecode time;
    time.deviceId = MIDITimecode::allCallDeviceId;
    time.h = bytes[0] & 0x1F;
    time.frameRate = *timecodeFrameRateFromRaw((bytes[0] >> 5) & 0x03);
    time.m = bytes[1];
    time.s = bytes[2];
    time.f = bytes[3];
    if (bytes.size() >= 5) time.sf = bytes[4];
    const double frames = time.f + (time.sf ? *time.sf / 100.0 : 0.0);
    time.fractions = frames / framesPerSecond(time.frameRate);
    return time;
}

QString mscTimeText(const MIDITimecode& time) {
    using namespace TimecodeTexts;
    QString text = hoursText(time) + ':' + minutesText(time) + ':' + secondsText(time) + '.' + framesText(time);
    if (time.sf) text += '/' + twoDigits(*time.sf);
    return text + ' ' + timecodeFrameRateLabel(time.frameRate);
}

namespace {

QString hexText(std::span<const std::uint8_t> data) {
    QString text;
    for (const auto byte : data) text += QString::fromStdString(fmt::format("{:02X}", byte));
    return text;
}

bool isASCII(std::span<const std::uint8_t> piece) {
    for (const auto byte : piece)
        if (byte > 0x7F) return false;
    return true;
}

// The fields split at 00, each with its label from firstLabel on.
QString fields(std::span<const std::uint8_t> data, std::span<const char* const> labels, std::size_t firstLabel,
               bool contextLabels) {
    QStringList parts;
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[i] != 0x00) continue;
        const auto piece = data.subspan(start, i - start);
        start = i + 1;
        if (piece.empty()) continue;
        const bool ascii = isASCII(piece);
        const QString value =
            ascii ? QString::fromLatin1(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size()))
                  : QString();
        const std::size_t labelIndex = firstLabel + index++;
        if (contextLabels && labelIndex < labels.size()) {
            parts << QString::fromLatin1(labels[labelIndex]) + value;
        } else if (ascii) {
            parts << value;
        }
    }
    return parts.join(' ');
}

std::int64_t fourteenBits(std::uint8_t low, std::uint8_t high) { return (high & 0x7F) * 128 + (low & 0x7F); }

} // namespace

QString formattedData(const MIDIShowControl& message, bool hex, bool contextLabels) {
    if (!message.data || message.data->empty()) return {};
    const std::span<const std::uint8_t> data(*message.data);
    if (hex) return hexText(data);
    const auto labels = fieldLabels(message.command);
    const auto label = [&](std::size_t i) {
        return contextLabels && i < labels.size() ? QString::fromLatin1(labels[i]) : QString();
    };
    switch (message.command) {
    case MSCCommand::timedGo:
    case MSCCommand::setClock: {
        if (data.size() < 6) return {};
        const QString time = label(0) + mscTimeText(*parseMSCTime(data.first(5)));
        const QString rest = fields(data.subspan(5), labels, 1, contextLabels);
        return time + ' ' + rest;
    }
    case MSCCommand::set: {
        if (data.size() < 4) return {};
        QString text = label(0) + QString::number(fourteenBits(data[0], data[1])) + ' ' + label(1) +
                       QString::number(fourteenBits(data[2], data[3]));
        if (data.size() >= 9) text += ' ' + label(2) + mscTimeText(*parseMSCTime(data.subspan(4)));
        return text;
    }
    case MSCCommand::fire:
        return label(0) + QString::number(data[0]);
    case MSCCommand::allOff:
    case MSCCommand::restore:
    case MSCCommand::reset:
        return hexText(data);
    default:
        return fields(data, labels, 0, contextLabels);
    }
}

} // namespace kestrin
