#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace kestrin {

// The cue a PRG console announces: its number as shown (hundredths at
// most), the conditional and the description.
struct PRGCue {
    QString number;
    QString conditional;
    QString description;
    bool operator==(const PRGCue&) const = default;
};

// One datagram of a PRG console: a fixed little-endian layout of at least
// 143 bytes. Only the hold-to-run option is interpreted; the other fields
// are kept so that a change in any of them is seen.
struct PRGInfo {
    // The system options byte; bit 3 is hold to run.
    struct SystemOption {
        static constexpr std::uint8_t holdToRunBit = 0x08;
        std::uint8_t rawValue = 0;
        bool holdToRun() const { return (rawValue & holdToRunBit) != 0; }
        bool operator==(const SystemOption&) const = default;
    };

    std::int64_t primarySecondary = 0;
    std::int64_t showNumber = 0;
    std::int64_t versionNumber = 0;
    SystemOption systemOptions;
    PRGCue cue;
    bool operator==(const PRGInfo&) const = default;
};

// Why a datagram did not decode.
struct PRGError {
    enum class Case {
        packetTooSmall,
        couldNotParsePrimarySecondary,
        couldNotParseShowNumber,
        couldNotParseVersionNumber,
        couldNotParseSystemOptions,
        couldNotParseCueInfo,
    };
    Case error;
    std::int64_t length = 0; // packetTooSmall only
    QString text() const;
    bool operator==(const PRGError&) const = default;
};

namespace PRGPacket {

// Fewer bytes are not looked at; the cue number ends at minimumBytes.
inline constexpr std::size_t lookedAtBytes = 139;
inline constexpr std::size_t minimumBytes = 143;

inline constexpr std::size_t conditionalOffset = 59;
inline constexpr std::size_t conditionalLength = 30;
inline constexpr std::size_t descriptionOffset = 89;
inline constexpr std::size_t descriptionLength = 50;
inline constexpr std::size_t systemOptionsOffset = 54;
inline constexpr std::size_t cueNumberOffset = 139;

// Reads one datagram; keeps nothing and never throws.
std::variant<PRGInfo, PRGError> decode(std::span<const std::uint8_t> datagram);

// A cue number in hundredths as the console shows it: at most two
// fraction digits, no trailing zeros, a point and a leading zero whatever
// the locale (1050 is 10.5, 5 is 0.05).
QString cueNumberText(std::int32_t hundredths);

} // namespace PRGPacket

} // namespace kestrin
