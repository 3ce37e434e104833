#include "families/etcresponse/model/ResponseMessages.h"

#include "foundation/LocalizedStringResource.h"

#include <QStringDecoder>

#include <algorithm>

namespace kestrin {

namespace ResponseGateways {
const std::vector<ResponseGateway>& allCases() {
    static const std::vector<ResponseGateway> cases{ResponseGateway::smpte, ResponseGateway::midi};
    return cases;
}
const char* labelKey(ResponseGateway gateway) {
    return gateway == ResponseGateway::midi ? "CONNECTION_ETC_RESPONSE_MODEL_MIDI_LABEL"
                                            : "CONNECTION_ETC_RESPONSE_MODEL_SMPTE_LABEL";
}
QString label(ResponseGateway gateway) { return localized(labelKey(gateway)); }
} // namespace ResponseGateways

namespace ResponseTerminators {
const std::vector<ResponseTerminator>& allCases() {
    static const std::vector<ResponseTerminator> cases{ResponseTerminator::none, ResponseTerminator::carriageReturn,
                                                       ResponseTerminator::lineFeed,
                                                       ResponseTerminator::carriageReturnLineFeed};
    return cases;
}
std::string_view rawText(ResponseTerminator terminator) {
    switch (terminator) {
    case ResponseTerminator::none: return "";
    case ResponseTerminator::carriageReturn: return "\r";
    case ResponseTerminator::lineFeed: return "\n";
    case ResponseTerminator::carriageReturnLineFeed: return "\r\n";
    }
    return "";
}
std::optional<ResponseTerminator> fromRawText(std::string_view text) {
    for (const auto terminator : allCases())
        if (rawText(terminator) == text) return terminator;
    return std::nullopt;
}
const char* labelKey(ResponseTerminator terminator) {
    switch (terminator) {
    case ResponseTerminator::none: return "CONNECTION_ETC_RESPONSE_TERMINATOR_NONE_LABEL";
    case ResponseTerminator::carriageReturn: return "CONNECTION_ETC_RESPONSE_TERMINATOR_CR_LABEL";
    case ResponseTerminator::lineFeed: return "CONNECTION_ETC_RESPONSE_TERMINATOR_LF_LABEL";
    case ResponseTerminator::carriageReturnLineFeed: return "CONNECTION_ETC_RESPONSE_TERMINATOR_CR_LF_LABEL";
    }
    return "";
}
QString label(ResponseTerminator terminator) { return localized(labelKey(terminator)); }
} // namespace ResponseTerminators

const char* message(ResponseParserError error) {
    switch (error) {
    case ResponseParserError::noTracker: return "A tracker is required, but none was provided";
    case ResponseParserError::unrecognizedData: return "The Response packet data is unrecognized";
    case ResponseParserError::incorrectTerminator: return "The Response packet terminator is not as expected";
    case ResponseParserError::unableToDecodeString: return "The Response packet data could not be decoded as a string";
    case ResponseParserError::unableToDecodeMIDI:
        return "The Response packet data could not be decoded as a MIDI message";
    case ResponseParserError::unableToDecodeMIDITimecode:
        return "The Response packet data could not be decoded as a MIDI timecode message";
    case ResponseParserError::unableToDecodeSMPTE:
        return "The Response packet data could not be decoded as a SMPTE message";
    case ResponseParserError::unableToDecodeSMPTETimecode:
        return "The Response packet data could not be decoded as a SMPTE timecode message";
    }
    return "";
}

namespace {

constexpr std::string_view prefix = "MIDI ";

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Every run of hexadecimal digits read two at a time, left to right: the
// byte tokens. No message the readers take is longer than the cap, so a
// body beyond it is refused by them as it stands.
std::vector<std::uint8_t> readTokens(const QString& text) {
    constexpr std::size_t cap = midi::maximumSysExSize + 1;
    std::vector<std::uint8_t> tokens;
    for (qsizetype i = 0; i < text.size() && tokens.size() < cap;) {
        const int high = hexValue(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        const int low = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        if (low < 0) {
            tokens.push_back(static_cast<std::uint8_t>(high));
            i += 1;
        } else {
            tokens.push_back(static_cast<std::uint8_t>(high * 16 + low));
            i += 2;
        }
    }
    return tokens;
}

// A scanner over the decoded body, case ignored.
class Scanner {
public:
    explicit Scanner(const QString& text) : text_(text) {}
    bool literal(std::string_view expected) {
        if (text_.size() - at_ < static_cast<qsizetype>(expected.size())) return false;
        for (std::size_t k = 0; k < expected.size(); ++k)
            if (text_[at_ + static_cast<qsizetype>(k)].toLower() != QLatin1Char(expected[k])) return false;
        at_ += static_cast<qsizetype>(expected.size());
        return true;
    }
    // One or two hexadecimal digits.
    bool token() {
        if (at_ >= text_.size() || hexValue(text_[at_]) < 0) return false;
        ++at_;
        if (at_ < text_.size() && hexValue(text_[at_]) >= 0) ++at_;
        return true;
    }
    bool atEnd() const { return at_ == text_.size(); }
    bool restHasNoLineBreak() const {
        return std::none_of(text_.begin() + at_, text_.end(), isLineBreak);
    }

private:
    const QString& text_;
    qsizetype at_ = 0;
};

// f0 7f 7f 1 1 hr mn sc fr f7, then anything on the same line.
bool matchesFullFrame(const QString& text) {
    Scanner scan(text);
    if (!scan.literal("f0 7f 7f 1 1 ")) return false;
    for (int k = 0; k < 4; ++k)
        if (!scan.token() || !scan.literal(" ")) return false;
    return scan.literal("f7") && scan.restHasNoLineBreak();
}

// f1 and exactly one data token.
bool matchesQuarterFrame(const QString& text) {
    Scanner scan(text);
    return scan.literal("f1 ") && scan.token() && scan.atEnd();
}

std::optional<QString> decodeText(std::span<const std::uint8_t> bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

ResponseDatagram readSMPTE(const QString& text) {
    if (!matchesFullFrame(text)) return ResponseParserError::unableToDecodeSMPTE;
    const auto tokens = readTokens(text);
    if (tokens.size() < 9) return ResponseParserError::unableToDecodeSMPTETimecode;
    ResponseSMPTETimecodeMessage timecode;
    timecode.h = tokens[5] & 0x1F;
    timecode.frameRate = timecodeFrameRateFromRaw(tokens[5] >> 5).value_or(TimecodeFrameRate::invalid);
    timecode.m = tokens[6];
    timecode.s = tokens[7];
    timecode.f = tokens[8];
    timecode.fractions = timecode.f / framesPerSecond(timecode.frameRate);
    return timecode;
}

ResponseDatagram readMIDI(const QString& text) {
    const auto bytes = readTokens(text);
    if (bytes.empty()) return ResponseParserError::unableToDecodeMIDI;
    if (auto message = midi::readShowControlData(bytes)) return std::move(*message);
    if (!matchesQuarterFrame(text)) return ResponseParserError::unableToDecodeMIDI;
    // The pattern fixes the status; the data byte must be one a tracker takes.
    const auto data = midi::readQuarterFrame(bytes);
    if (!data) return ResponseParserError::unableToDecodeMIDITimecode;
    return ResponseQuarterFrame{*data};
}

} // namespace

ResponseDatagram readResponseDatagram(std::span<const std::uint8_t> datagram, ResponseGateway format,
                                      ResponseTerminator terminator) {
    if (datagram.size() < prefix.size() ||
        !std::equal(prefix.begin(), prefix.end(), datagram.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
        return ResponseParserError::unrecognizedData;
    auto body = datagram.subspan(prefix.size());
    const auto end = ResponseTerminators::rawText(terminator);
    if (!end.empty()) {
        if (body.size() < end.size() ||
            !std::equal(end.begin(), end.end(), body.end() - static_cast<std::ptrdiff_t>(end.size()),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            return ResponseParserError::incorrectTerminator;
        body = body.first(body.size() - end.size());
    }
    const auto text = decodeText(body);
    if (!text) return ResponseParserError::unableToDecodeString;
    return format == ResponseGateway::midi ? readMIDI(*text) : readSMPTE(*text);
}

} // namespace kestrin
