/*
 * Recognises the console's object addresses for a chosen software line and normalises the prefix
 * an operator types. Each software line has a set of six patterns made of small pieces; parse
 * tries them through match and wraps the captured numbers in the kind that fits. The numbers are
 * passed on as captured, without a check that such a master exists, which is left to the caller.
 */
#include "families/ma3/model/MA3Messages.h"

#include <array>
#include <charconv>
#include <string>

namespace kestrin {

const std::vector<MA3Version>& allMA3Versions() {
    static const std::vector<MA3Version> all{MA3Version::v211_X, MA3Version::v221_X, MA3Version::v250_X};
    return all;
}

std::optional<MA3Version> ma3VersionFromRaw(std::int64_t raw) {
    // The bounds are those of the enumeration and must grow with it.
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<MA3Version>(raw);
}

QString label(MA3Version version) {
    switch (version) {
    case MA3Version::v211_X: return QStringLiteral("2.1.1");
    case MA3Version::v221_X: return QStringLiteral("2.2.1+");
    case MA3Version::v250_X: return QStringLiteral("2.5.0+");
    }
    return {};
}

namespace {

// "/" then printable ASCII other than the blank, and nothing else.
bool isSlashThenPrintable(const QString& text) {
    if (!text.startsWith(QLatin1Char('/'))) return false;
    for (const QChar c : text)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
    return true;
}

} // namespace

MA3Prefix MA3Prefix::validating(const QString& text) {
    // Lowering the case first lets the reserved words match in any spelling and makes prefixes
    // that differ only in case equal.
    QString t = text.toLower();
    if (t.isEmpty()) return {Case::empty, {}};
    static const std::array<QString, 4> reserved{QStringLiteral("kestrin"), QStringLiteral("/kestrin"),
                                                 QStringLiteral("/kestrin/"), QStringLiteral("kestrin/")};
    for (const auto& word : reserved)
        if (t == word) return {Case::reserved, {}};
    // Text with and without the leading slash is accepted and ends up the same: "/Show/" and
    // "show" both give "show". A slash inside, as in "a/b", is printable and stays.
    if (isSlashThenPrintable(t)) {
        t.remove(0, 1);
    } else if (!isSlashThenPrintable(QLatin1Char('/') + t)) {
        return {Case::invalid, {}};
    }
    if (t.endsWith(QLatin1Char('/'))) t.chop(1);
    return {Case::valid, t};
}

namespace {

// One piece of an address form: literal text, a captured run of digits, or
// one of a few single characters matched and not kept.
struct Piece {
    enum class Type { literal, number, oneOf } type;
    // A view, not a copy: the patterns live in statics, so the text must be a string literal or
    // something else that lasts as long.
    std::string_view text;
};

constexpr Piece lit(std::string_view t) { return {Piece::Type::literal, t}; }
constexpr Piece num() { return {Piece::Type::number, {}}; }
constexpr Piece oneOf(std::string_view t) { return {Piece::Type::oneOf, t}; }

// Whole-component match; the captured numbers in order, none when it does
// not match or a number does not fit.
std::optional<std::vector<std::int64_t>> match(std::string_view s, const std::vector<Piece>& form) {
    std::vector<std::int64_t> numbers;
    std::size_t at = 0;
    for (const auto& piece : form) {
        switch (piece.type) {
        case Piece::Type::literal:
            // The position never passes the end, because it only moves over matched characters, so
            // substr cannot throw here; at the end it yields an empty view, which fails against a
            // literal.
            if (s.substr(at, piece.text.size()) != piece.text) return std::nullopt;
            at += piece.text.size();
            break;
        case Piece::Type::oneOf:
            // The character is checked but not captured: "13.18.1.1.5.3" yields only 5.
            if (at >= s.size() || piece.text.find(s[at]) == std::string_view::npos) return std::nullopt;
            ++at;
            break;
        case Piece::Type::number: {
            // The digits are collected by hand because from_chars would also take a minus sign.
            // Leading zeros pass, so "007" is 7.
            const std::size_t start = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
            if (at == start) return std::nullopt;
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(s.data() + start, s.data() + at, value);
            // 9223372036854775808 is one too large for the type and makes the whole address fail.
            if (error != std::errc() || end != s.data() + at) return std::nullopt;
            numbers.push_back(value);
            break;
        }
        }
    }
    // Anything left over is a mismatch, so "13.12.2.1.5" is not grand master 1.
    if (at != s.size()) return std::nullopt;
    return numbers;
}

struct Forms {
    // parse reads two numbers from sequence and world and one from the others, so the count of
    // number pieces in a pattern must not fall below that.
    std::vector<Piece> sequence, grandMaster, world, userEnv, speed, playback;
};

const Forms& formsOf(MA3Version version) {
    // The patterns are filled in by position, in the order the members are declared; swapping two
    // would compile and give the wrong kind.
    static const Forms v211{{lit("13.13."), num(), lit(".6."), num()},
                            {lit("13.12.2."), num()},
                            {lit("13.13."), num(), lit(".1."), num()},
                            {lit("13.18.1.1."), num(), lit("."), oneOf("13")},
                            {lit("13.12.3."), num()},
                            {lit("13.12.4."), num()}};
    static const Forms v221{{lit("14.14."), num(), lit(".6."), num()},
                            {lit("14.13.2."), num()},
                            {lit("14.14."), num(), lit(".1."), num()},
                            {lit("14.19.1.1."), num(), lit("."), oneOf("13")},
                            {lit("14.13.3."), num()},
                            {lit("14.13.4."), num()}};
    static const Forms v250 = [] {
        Forms forms = v221;
        // Only the sequence pattern differs from the line before: "14.14.1.7.5" is sequence 5 of
        // data pool 1 here and matches nothing there.
        forms.sequence = {lit("14.14."), num(), lit(".7."), num()};
        return forms;
    }();
    switch (version) {
    case MA3Version::v211_X: return v211;
    case MA3Version::v221_X: return v221;
    case MA3Version::v250_X: break;
    }
    return v250;
}

} // namespace

std::optional<MA3Message> MA3Message::parse(std::string_view address, MA3Version version) {
    const Forms& forms = formsOf(version);
    // Within one software line no address fits two patterns, since their literal parts differ.
    // With v221_X, "14.14.1.6.5" becomes sequence 5 of data pool 1, and "14.14.1.1.5" world 5 of
    // that pool.
    if (const auto n = match(address, forms.sequence)) return MA3Message{Sequence{(*n)[0], (*n)[1]}};
    if (const auto n = match(address, forms.grandMaster)) return MA3Message{GrandMaster{(*n)[0]}};
    if (const auto n = match(address, forms.world)) return MA3Message{GrandMasterWorld{(*n)[0], (*n)[1]}};
    if (const auto n = match(address, forms.userEnv)) return MA3Message{GrandMasterUserEnv{(*n)[0]}};
    if (const auto n = match(address, forms.speed)) return MA3Message{SpeedMaster{(*n)[0]}};
    if (const auto n = match(address, forms.playback)) return MA3Message{PlaybackMaster{(*n)[0]}};
    return std::nullopt;
}

} // namespace kestrin
