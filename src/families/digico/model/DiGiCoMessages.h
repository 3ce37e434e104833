#pragma once

#include "families/digico/model/DiGiCoConsole.h"
#include "models/network/osc/OSCPacketView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrin {

// One recognised reply of a DiGiCo console. Pure values; the parsers hold no
// state and run on any thread.
namespace digico {
struct ConsoleName { std::string name; friend bool operator==(const ConsoleName&, const ConsoleName&) = default; };
struct SessionFilename { std::string name; friend bool operator==(const SessionFilename&, const SessionFilename&) = default; };
struct ChannelCount {
    DiGiCoBusType busType;
    std::int64_t count;
    friend bool operator==(const ChannelCount&, const ChannelCount&) = default;
};
struct CurrentSnapshot { std::int64_t index; friend bool operator==(const CurrentSnapshot&, const CurrentSnapshot&) = default; };
struct SnapshotName {
    std::int64_t index;
    std::int64_t number;
    std::string name;
    friend bool operator==(const SnapshotName&, const SnapshotName&) = default;
};
struct ChannelName {
    DiGiCoBusType busType;
    std::int64_t number;
    std::string name;
    friend bool operator==(const ChannelName&, const ChannelName&) = default;
};
struct Fader {
    DiGiCoBusType busType;
    std::int64_t number;
    double decibels;
    friend bool operator==(const Fader&, const Fader&) = default;
};
struct Mute {
    DiGiCoBusType busType;
    std::int64_t number;
    bool isEnabled;
    friend bool operator==(const Mute&, const Mute&) = default;
};
struct Solo {
    DiGiCoBusType busType;
    std::int64_t number;
    bool isEnabled;
    friend bool operator==(const Solo&, const Solo&) = default;
};
struct RecallBegan { std::optional<std::int64_t> index; friend bool operator==(const RecallBegan&, const RecallBegan&) = default; };
struct RecallEnded { friend bool operator==(const RecallEnded&, const RecallEnded&) = default; };
} // namespace digico

using DiGiCoMessage = std::variant<digico::ConsoleName, digico::SessionFilename, digico::ChannelCount,
                                   digico::CurrentSnapshot, digico::SnapshotName, digico::ChannelName, digico::Fader,
                                   digico::Mute, digico::Solo, digico::RecallBegan, digico::RecallEnded>;

namespace DiGiCoMessages {

// Most channels a bus may report.
inline constexpr std::int64_t maximumChannelCount = 1024;
// Texts from the console (names, file names) are cut to this many bytes, at a
// character boundary, so a hostile peer cannot grow the mirror or the
// widgets' text images.
inline constexpr std::size_t maximumTextBytes = 256;

// An address cut at every "/", empty pieces dropped: views into the address,
// its case kept (the grammar compares ASCII letters in either case). Only
// the first pieces are kept, since no reply's grammar reads further; count
// says how many there were.
struct AddressComponents {
    static constexpr std::size_t kept = 6;
    std::array<std::string_view, kept> pieces{};
    std::size_t count = 0;

    std::size_t size() const noexcept { return count; }
    std::string_view operator[](std::size_t i) const noexcept { return i < kept ? pieces[i] : std::string_view(); }
};
AddressComponents addressComponents(std::string_view address);
// Case-insensitive bus lookup by raw value.
std::optional<DiGiCoBusType> named(std::string_view component);
// Optional sign, then only digits, within the signed 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text);

// A message's first arguments, as many as any reply's grammar reads.
class Arguments {
public:
    static constexpr std::size_t kept = 4;
    explicit Arguments(const OSCMessageView& message) noexcept;

    std::size_t size() const noexcept { return count_; }
    const OSCArgumentView& operator[](std::size_t i) const noexcept { return items_[i]; }

private:
    std::array<OSCArgumentView, kept> items_{OSCArgumentView('\0', {}), OSCArgumentView('\0', {}),
                                             OSCArgumentView('\0', {}), OSCArgumentView('\0', {})};
    std::size_t count_ = 0;
};
std::optional<DiGiCoMessage> parseConsole(const AddressComponents& components, const Arguments& arguments);
std::optional<DiGiCoMessage> parseSnapshots(const AddressComponents& components, const Arguments& arguments);
std::optional<DiGiCoMessage> parseChannel(const AddressComponents& components, const Arguments& arguments);

// One OSC message: the three parsers in order, the first result.
std::optional<DiGiCoMessage> parse(const OSCMessageView& message);

// What one datagram held: the recognised messages in order (bundles
// flattened, nested ones included), and how many texts had to be cut.
struct Reading {
    std::vector<DiGiCoMessage> messages;
    std::size_t messagesSeen = 0;
    std::size_t textsCut = 0;
    bool malformed = false;
};
Reading read(std::span<const std::uint8_t> datagram);
// The same into a reading kept between datagrams, so that its list keeps the
// room it grew to.
void read(std::span<const std::uint8_t> datagram, Reading& into);

// The bus's name path after the channel number ("channel_input/name" for
// inputs), as the queries spell it.
std::string_view namePath(DiGiCoBusType busType);

} // namespace DiGiCoMessages

} // namespace kestrin
