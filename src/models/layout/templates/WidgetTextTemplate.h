#pragma once

#include <QString>

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kestrin {

// The token numbers ("%" and two ASCII digits, 00...99) a widget family fills.
// A number outside the set (a title, an unknown number) stays as written.
class WidgetTemplateTokens {
public:
    WidgetTemplateTokens() = default;
    WidgetTemplateTokens(std::initializer_list<int> numbers);
    void insert(int number) noexcept;
    bool contains(int number) const noexcept { return number >= 0 && number < 100 && set_.test(std::size_t(number)); }

private:
    std::bitset<100> set_;
};

// A text widget's template, cut once into literal runs and the tokens of its
// family, so that every update only joins pieces. A token of the family whose
// value is missing stays as written.
class WidgetTextTemplate {
public:
    WidgetTextTemplate() = default;
    WidgetTextTemplate(const QString& text, const WidgetTemplateTokens& tokens);

    const QString& text() const noexcept { return text_; }
    bool hasTokens() const noexcept { return !pieces_.empty(); }

    // The value of a token number; none keeps the token as written.
    using Values = std::function<std::optional<QString>(int number)>;
    QString fill(const Values& values) const;

    // The same without a std::function, for callers that fill on every tick.
    template <class F>
    QString fillWith(F&& values) const {
        if (pieces_.empty()) return text_;
        QString result;
        result.reserve(text_.size() + 16);
        qsizetype from = 0;
        for (const auto& piece : pieces_) {
            // Without a value the token's own three characters stay.
            const std::optional<QString> value = values(piece.number);
            if (!value) continue;
            result.append(QStringView(text_).mid(from, piece.position - from));
            result.append(*value);
            from = piece.position + 3;
        }
        result.append(QStringView(text_).mid(from));
        return result;
    }

private:
    struct Piece {
        qsizetype position; // of the "%"
        int number;
    };
    QString text_;
    std::vector<Piece> pieces_;
};

// Fills the template against a table of texts by token number.
QString fillTemplate(const WidgetTextTemplate& compiled, const std::vector<std::pair<int, QString>>& table);

// The five forms of an elapsed duration, from the shared duration parts: every
// part is cut towards zero, the hundredths from the double seconds x 100, so
// 59.999 s shows "59.99" and 0.29 s "00.28". A negative part keeps its own
// minus; a duration that is not finite shows as zero.
enum class ElapsedFormat { ssff, mmss, mmssff, hhmmss, hhmmssff };
QString elapsedText(double seconds, ElapsedFormat format);

// The token table of an elapsed family: which number gives which form, and
// which the custom label; a family with a further text (player, playback,
// executor...) fills those through extra entries.
struct ElapsedTemplateFamily {
    std::vector<std::pair<int, ElapsedFormat>> formats;
    int customLabel = -1;
    std::vector<int> extras; // in the order the caller passes their texts

    WidgetTemplateTokens tokens() const;
    // extras[i] gets extraTexts[i]; a missing one leaves its token as written.
    QString fill(const WidgetTextTemplate& compiled, double elapsed, const QString& customLabelText,
                 const std::vector<QString>& extraTexts = {}) const;

    // The families of the elapsed widgets.
    static const ElapsedTemplateFamily& plain();       // absolute, DiGiCo snapshot, PRG, ShowMotion
    static const ElapsedTemplateFamily& eos();         // the list number is plain text already
    static const ElapsedTemplateFamily& leadingText(); // Hudson, QLab latest, Emtech; extra: the text leading the times (Emtech's player)
    static const ElapsedTemplateFamily& sts();         // extra: playback number
    static const ElapsedTemplateFamily& ma2();         // extras: executor, page
    static const ElapsedTemplateFamily& ma3();         // extras: data pool, sequence
};

} // namespace kestrin
