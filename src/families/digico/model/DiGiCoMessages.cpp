#include "families/digico/model/DiGiCoMessages.h"

#include <charconv>
#include <cmath>

namespace kestrin::DiGiCoMessages {

namespace {

char lowered(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters in either case; expected is lower case.
bool sameText(std::string_view piece, std::string_view expected) noexcept {
    if (piece.size() != expected.size()) return false;
    for (std::size_t i = 0; i < piece.size(); ++i)
        if (piece[i] != expected[i] && lowered(piece[i]) != expected[i]) return false;
    return true;
}

bool equalsList(const AddressComponents& components, std::size_t from,
                std::initializer_list<std::string_view> expected) {
    if (components.size() - from != expected.size()) return false;
    std::size_t i = from;
    for (const auto piece : expected)
        if (!sameText(components[i++], piece)) return false;
    return true;
}

std::optional<std::int32_t> int32At(const Arguments& arguments, std::size_t i) {
    if (i >= arguments.size() || arguments[i].typeTag() != 'i') return std::nullopt;
    return arguments[i].asInt32();
}

std::optional<float> float32At(const Arguments& arguments, std::size_t i) {
    if (i >= arguments.size() || arguments[i].typeTag() != 'f') return std::nullopt;
    return arguments[i].asFloat32();
}

// Only 's': the console sends plain strings.
std::optional<std::string> textAt(const Arguments& arguments, std::size_t i) {
    if (i >= arguments.size() || arguments[i].typeTag() != 's') return std::nullopt;
    const auto text = arguments[i].asString();
    if (!text) return std::nullopt;
    if (text->size() <= maximumTextBytes) return std::string(*text);
    // Back off to the start of a UTF-8 sequence.
    std::size_t end = maximumTextBytes;
    while (end > 0 && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80) --end;
    return std::string(text->substr(0, end));
}

} // namespace

AddressComponents addressComponents(std::string_view address) {
    AddressComponents out;
    std::size_t at = 0;
    while (at < address.size()) {
        const auto slash = address.find('/', at);
        const auto end = slash == std::string_view::npos ? address.size() : slash;
        if (end > at) {
            if (out.count < AddressComponents::kept) out.pieces[out.count] = address.substr(at, end - at);
            ++out.count;
        }
        at = end + 1;
    }
    return out;
}

std::optional<DiGiCoBusType> named(std::string_view component) {
    if (component.size() > 32) return std::nullopt;
    using B = DiGiCoBusType;
    // Each raw value lower-cased.
    static constexpr std::pair<std::string_view, B> table[] = {{"input_channels", B::input},
                                                               {"aux_outputs", B::aux},
                                                               {"group_outputs", B::group},
                                                               {"matrix_outputs", B::matrix},
                                                               {"control_groups", B::controlGroup}};
    for (const auto& [raw, type] : table)
        if (sameText(component, raw)) return type;
    return std::nullopt;
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A minus stays in front for the reading, so the lowest value still fits.
    std::string_view digits = text;
    if (text.front() == '+' || text.front() == '-') {
        digits.remove_prefix(1);
        if (text.front() == '+') text.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

Arguments::Arguments(const OSCMessageView& message) noexcept {
    for (const auto argument : message) {
        if (count_ == kept) break;
        items_[count_++] = argument;
    }
}

std::optional<DiGiCoMessage> parseConsole(const AddressComponents& components, const Arguments& arguments) {
    if (components.size() == 0 || !sameText(components[0], "console")) return std::nullopt;
    if (equalsList(components, 1, {"name"})) {
        if (auto text = textAt(arguments, 0)) return digico::ConsoleName{std::move(*text)};
        return std::nullopt;
    }
    if (equalsList(components, 1, {"session", "filename"})) {
        if (auto text = textAt(arguments, 0)) return digico::SessionFilename{std::move(*text)};
        return std::nullopt;
    }
    if (components.size() != 2) return std::nullopt;
    const auto bus = named(components[1]);
    const auto count = int32At(arguments, 0);
    if (!bus || !count || *count < 0 || *count > maximumChannelCount) return std::nullopt;
    return digico::ChannelCount{*bus, *count};
}

std::optional<DiGiCoMessage> parseSnapshots(const AddressComponents& components, const Arguments& arguments) {
    if (components.size() < 2 || !sameText(components[0], "snapshots")) return std::nullopt;
    const auto second = components[1];
    if (sameText(second, "current_snapshot") && components.size() == 2) {
        if (const auto index = int32At(arguments, 0)) return digico::CurrentSnapshot{*index};
        return std::nullopt;
    }
    if (sameText(second, "name") && components.size() == 2) {
        const auto index = int32At(arguments, 0), number = int32At(arguments, 1), unused = int32At(arguments, 2);
        auto name = textAt(arguments, 3);
        if (!index || !number || !unused || !name) return std::nullopt;
        return digico::SnapshotName{*index, *number, std::move(*name)};
    }
    if (sameText(second, "recall_snapshot")) {
        if (!int32At(arguments, 0)) return std::nullopt;
        return digico::RecallBegan{components.size() > 2 ? decimalInteger(components[2]) : std::nullopt};
    }
    if (sameText(second, "end_recall_snapshot")) {
        if (!int32At(arguments, 0)) return std::nullopt;
        return digico::RecallEnded{};
    }
    return std::nullopt;
}

std::optional<DiGiCoMessage> parseChannel(const AddressComponents& components, const Arguments& arguments) {
    if (components.size() < 3) return std::nullopt;
    const auto bus = named(components[0]);
    if (!bus) return std::nullopt;
    const auto number = decimalInteger(components[1]);
    if (!number) return std::nullopt;
    if (equalsList(components, 2, {"fader"})) {
        const auto level = float32At(arguments, 0);
        if (!level || !std::isfinite(*level)) return std::nullopt;
        return digico::Fader{*bus, *number, static_cast<double>(*level)};
    }
    if (equalsList(components, 2, {"mute"})) {
        const auto value = float32At(arguments, 0);
        if (!value) return std::nullopt;
        return digico::Mute{*bus, *number, *value != 0.0f};
    }
    if (equalsList(components, 2, {"solo"})) {
        const auto value = float32At(arguments, 0);
        if (!value) return std::nullopt;
        return digico::Solo{*bus, *number, *value != 0.0f};
    }
    const bool namePathMatches = *bus == DiGiCoBusType::input        ? equalsList(components, 2, {"channel_input", "name"})
                                 : *bus == DiGiCoBusType::controlGroup ? equalsList(components, 2, {"name"})
                                                                       : equalsList(components, 2, {"buss_trim", "name"});
    if (!namePathMatches) return std::nullopt;
    if (auto text = textAt(arguments, 0)) return digico::ChannelName{*bus, *number, std::move(*text)};
    return std::nullopt;
}

std::optional<DiGiCoMessage> parse(const OSCMessageView& message) {
    const auto components = addressComponents(message.addressPattern());
    const Arguments arguments(message);
    if (auto m = parseConsole(components, arguments)) return m;
    if (auto m = parseSnapshots(components, arguments)) return m;
    return parseChannel(components, arguments);
}

namespace {

bool textWasCut(const OSCMessageView& message) {
    for (const auto argument : message)
        if (argument.typeTag() == 's') {
            const auto text = argument.asString();
            if (text && text->size() > maximumTextBytes) return true;
        }
    return false;
}

void readInto(const OSCPacketView& packet, Reading& reading) {
    if (!packet.isBundle()) {
        const auto message = packet.message();
        ++reading.messagesSeen;
        if (auto parsed = parse(message)) {
            if (textWasCut(message)) ++reading.textsCut;
            reading.messages.push_back(std::move(*parsed));
        }
        return;
    }
    // The view checked the nesting depth already.
    for (const auto element : packet.bundle()) readInto(element, reading);
}

} // namespace

Reading read(std::span<const std::uint8_t> datagram) {
    Reading reading;
    read(datagram, reading);
    return reading;
}

void read(std::span<const std::uint8_t> datagram, Reading& into) {
    into.messages.clear();
    into.messagesSeen = 0;
    into.textsCut = 0;
    into.malformed = false;
    const auto packet = viewOSCPacket(datagram);
    if (!packet) {
        into.malformed = true;
        return;
    }
    readInto(*packet, into);
}

std::string_view namePath(DiGiCoBusType busType) {
    switch (busType) {
    case DiGiCoBusType::input: return "channel_input/name";
    case DiGiCoBusType::controlGroup: return "name";
    case DiGiCoBusType::aux:
    case DiGiCoBusType::group:
    case DiGiCoBusType::matrix: return "buss_trim/name";
    }
    return "name";
}

} // namespace kestrin::DiGiCoMessages
