#include "models/layout/templates/WidgetTextTemplate.h"

#include "foundation/Formatters.h"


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

QString elapsedText(double seconds, ElapsedFormat format) {
    // Each part keeps its own sign and is padded on its own.
    const auto p = TimeInterval::parts(seconds);
    const auto pad2 = [](std::int64_t value) { return zeroPadded(2, value); };
    const QString hundredths = QStringLiteral(".") + pad2(p.hundredths);
    switch (format) {
    case ElapsedFormat::ssff: return pad2(p.hours * 3600 + p.minutes * 60 + p.seconds) + hundredths;
    case ElapsedFormat::mmss: return pad2(p.hours * 60 + p.minutes) + u':' + pad2(p.seconds);
    case ElapsedFormat::mmssff: return pad2(p.hours * 60 + p.minutes) + u':' + pad2(p.seconds) + hundredths;
    case ElapsedFormat::hhmmss: return pad2(p.hours) + u':' + pad2(p.minutes) + u':' + pad2(p.seconds);
    case ElapsedFormat::hhmmssff:
        return pad2(p.hours) + u':' + pad2(p.minutes) + u':' + pad2(p.seconds) + hundredths;
    }
    return {};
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

const ElapsedTemplateFamily& ElapsedTemplateFamily::plain() {
    static const ElapsedTemplateFamily f{{{2, EF::ssff}, {3, EF::mmss}, {4, EF::mmssff}, {5, EF::hhmmss}, {6, EF::hhmmssff}}, 7, {}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::eos() {
    static const ElapsedTemplateFamily f{{{4, EF::ssff}, {5, EF::mmss}, {6, EF::mmssff}, {7, EF::hhmmss}, {8, EF::hhmmssff}}, 9, {}};
    return f;
}
const ElapsedTemplateFamily& ElapsedTemplateFamily::leadingText() {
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
