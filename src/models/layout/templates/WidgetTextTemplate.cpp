#include "models/layout/templates/WidgetTextTemplate.h"

#include <cmath>
#include <cstdlib>

namespace kestrin {

WidgetTemplateTokens::WidgetTemplateTokens(std::initializer_list<int> numbers) {
    for (int n : numbers) insert(n);
}

void WidgetTemplateTokens::insert(int number) noexcept {
    if (number >= 0 && number < 100) set_.set(std::size_t(number));
}

namespace {
bool asciiDigit(QChar c) noexcept { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
} // namespace

WidgetTextTemplate::WidgetTextTemplate(const QString& text, const WidgetTemplateTokens& tokens) : text_(text) {
    // "%" and ASCII digits are single UTF-16 units, so scanning units finds
    // exactly the byte tokens of the UTF-8 form.
    const qsizetype n = text_.size();
    qsizetype search = 0;
    while (true) {
        const qsizetype at = text_.indexOf(u'%', search);
        if (at < 0) break;
        if (at + 2 >= n || !asciiDigit(text_[at + 1]) || !asciiDigit(text_[at + 2])) {
            search = at + 1;
            continue;
        }
        const int number = (text_[at + 1].unicode() - u'0') * 10 + (text_[at + 2].unicode() - u'0');
        if (!tokens.contains(number)) {
            search = at + 1;
            continue;
        }
        pieces_.push_back({at, number});
        search = at + 3;
    }
}

QString WidgetTextTemplate::fill(const Values& values) const { return fillWith(values); }

QString fillTemplate(const WidgetTextTemplate& compiled, const std::vector<std::pair<int, QString>>& table) {
    return compiled.fillWith([&](int number) -> std::optional<QString> {
        for (const auto& [n, text] : table) {
            if (n == number) return text;
        }
        return std::nullopt;
    });
}

namespace {
// A minus sign, then zeros up to two characters with the sign, then the digits.
void pad2(QString& out, long long value) {
    if (value < 0) {
        out.append(u'-');
        out.append(QString::number(-value));
        return;
    }
    if (value < 10) out.append(u'0');
    out.append(QString::number(value));
}
} // namespace

QString elapsedText(double seconds, ElapsedFormat format) {
    // Beyond this the parts stop meaning anything; a non-finite value shows as zero.
    constexpr double limit = 1e12;
    if (!std::isfinite(seconds)) seconds = 0;
    seconds = std::fmax(-limit, std::fmin(limit, seconds));
    const long long micros = std::llround(seconds * 1e6);
    const long long hundredths = micros / 10000;
    const long long f = hundredths % 100;
    const long long totalSeconds = hundredths / 100;
    const long long s = totalSeconds % 60;
    const long long m = (totalSeconds / 60) % 60;
    const long long h = (totalSeconds / 3600) % 3600;
    QString out;
    out.reserve(12);
    switch (format) {
    case ElapsedFormat::ssff:
        pad2(out, h * 3600 + m * 60 + s);
        out.append(u'.');
        pad2(out, f);
        break;
    case ElapsedFormat::mmss:
    case ElapsedFormat::mmssff:
        pad2(out, h * 60 + m);
        out.append(u':');
        pad2(out, s);
        if (format == ElapsedFormat::mmssff) {
            out.append(u'.');
            pad2(out, f);
        }
        break;
    case ElapsedFormat::hhmmss:
    case ElapsedFormat::hhmmssff:
        pad2(out, h);
        out.append(u':');
        pad2(out, m);
        out.append(u':');
        pad2(out, s);
        if (format == ElapsedFormat::hhmmssff) {
            out.append(u'.');
            pad2(out, f);
        }
        break;
    }
    return out;
}

WidgetTemplateTokens ElapsedTemplateFamily::tokens() const {
    WidgetTemplateTokens t;
    for (const auto& [n, format] : formats) t.insert(n);
    if (customLabel >= 0) t.insert(customLabel);
    for (int n : extras) t.insert(n);
    return t;
}

QString ElapsedTemplateFamily::fill(const WidgetTextTemplate& compiled, double elapsed, const QString& customLabelText,
                                    const std::vector<QString>& extraTexts) const {
    return compiled.fillWith([&](int number) -> std::optional<QString> {
        for (const auto& [n, format] : formats) {
            if (n == number) return elapsedText(elapsed, format);
        }
        if (number == customLabel) return customLabelText;
        for (std::size_t i = 0; i < extras.size(); ++i) {
            if (extras[i] == number) return i < extraTexts.size() ? std::optional<QString>(extraTexts[i]) : std::nullopt;
        }
        return std::nullopt;
    });
}

namespace {
using EF = ElapsedFormat;
} // namespace

const ElapsedTemplateFamily& ElapsedTemplateFamily::absolute() {
    static const ElapsedTemplateFamily f{{{2, EF::ssff}, {3, EF::mmss}, {4, EF::mmssff}, {5, EF::hhmmss}, {6, EF::hhmmssff}}, 7, {}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::emtech() {
    static const ElapsedTemplateFamily f{{{4, EF::ssff}, {5, EF::mmss}, {6, EF::mmssff}, {7, EF::hhmmss}, {8, EF::hhmmssff}}, 9, {3}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::eos() {
    static const ElapsedTemplateFamily f{{{4, EF::ssff}, {5, EF::mmss}, {6, EF::mmssff}, {7, EF::hhmmss}, {8, EF::hhmmssff}}, 9, {}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::hudson() {
    static const ElapsedTemplateFamily f{{{4, EF::ssff}, {5, EF::mmss}, {6, EF::mmssff}, {7, EF::hhmmss}, {8, EF::hhmmssff}}, 9, {3}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::sts() {
    static const ElapsedTemplateFamily f{{{2, EF::ssff}, {3, EF::mmss}, {4, EF::mmssff}, {5, EF::hhmmss}, {6, EF::hhmmssff}}, 7, {9}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::ma2() {
    static const ElapsedTemplateFamily f{{{6, EF::ssff}, {7, EF::mmss}, {8, EF::mmssff}, {9, EF::hhmmss}, {10, EF::hhmmssff}}, 11, {4, 5}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::ma3() {
    static const ElapsedTemplateFamily f{{{4, EF::ssff}, {5, EF::mmss}, {6, EF::mmssff}, {7, EF::hhmmss}, {8, EF::hhmmssff}}, 9, {11, 3}};
    return f;
}

} // namespace kestrin
