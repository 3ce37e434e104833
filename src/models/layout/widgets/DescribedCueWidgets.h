#pragma once

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"
#include "models/layout/templates/WidgetHandlerTextFormatter.h"
#include "models/layout/widgets/CueElapsedTextWidget.h"
#include "models/layout/widgets/CueStyledTextWidget.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/WidgetKindDescription.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kestrin {

// The values of a kind that stores nothing of its own after its style.
struct CueNoValues {
    static CueNoValues decode(const nlohmann::ordered_json&) { return {}; }
    void encode(nlohmann::ordered_json&) const {}
    friend bool operator==(const CueNoValues&, const CueNoValues&) = default;
};

// What a cue or elapsed widget's handler is given of its widget: the shared
// settings (with an elapsed widget's mode) and the family's values.
template <class V>
struct CueValuesHandlerSettings {
    CueListWidgetHandlerSettings text;
    V values;
    // The kind's custom-style components: the handler fills their data pieces and custom label.
    const WidgetComponentFamily* components = nullptr;
};

// The tokens a template of the family's pieces fills: every data piece and the custom label.
inline WidgetTemplateTokens filledTokens(const WidgetComponentFamily& family) {
    WidgetTemplateTokens tokens;
    for (const auto& c : family.allCases()) {
        if (c.sort == WidgetCustomComponent::Sort::data || c.sort == WidgetCustomComponent::Sort::customLabel)
            tokens.insert(static_cast<int>(c.rawValue));
    }
    return tokens;
}

// A preset cue style: the title (none for the styles without one), whether
// a blank follows it, then the data pieces.
template <class S, class C>
struct CuePresetStyle {
    S style;
    const char* title;
    bool spaceAfterTitle;
    std::vector<C> data;
};

// Preset styles in pairs, numbered from first: for each list of data pieces
// the style behind the cue title, then the one behind the Q title (which
// runs into the number).
template <class S, class C>
std::vector<CuePresetStyle<S, C>> cueAndQPresets(int first, const char* cueTitle, const char* qTitle,
                                                 const std::vector<std::vector<C>>& data) {
    std::vector<CuePresetStyle<S, C>> rows;
    for (const auto& pieces : data) {
        rows.push_back({S(first++), cueTitle, true, pieces});
        rows.push_back({S(first++), qTitle, false, pieces});
    }
    return rows;
}

// A preset style of an elapsed kind that may lead with what it follows (its
// list or playback): whether it does, and the time's format piece.
template <class S>
struct CueElapsedPreset {
    S style;
    bool withLead;
    std::int64_t format;
};

// The six presets of such a kind: 1 to 3 the time alone in seconds, minutes
// and hours with hundredths, 4 to 6 the same after the lead.
template <class S>
WidgetStyleTable<S, CueElapsedPreset<S>> leadingElapsedPresets(const WidgetComponentFamily& family) {
    const auto time = CueElapsedTextWidget::timePiecesOf(family);
    std::vector<CueElapsedPreset<S>> rows;
    for (const bool lead : {false, true}) {
        const int first = lead ? 4 : 1;
        rows.push_back({S(first), lead, time.ssff});
        rows.push_back({S(first + 1), lead, time.mmssff});
        rows.push_back({S(first + 2), lead, time.hhmmssff});
    }
    return WidgetStyleTable<S, CueElapsedPreset<S>>(std::move(rows));
}

// The template (tokens) or the subtitle (full labels) of such a preset: with
// its lead, the lead's localized title, a blank, the lead piece and a blank;
// then the elapsed (or previous) title and the time piece.
template <class S>
QString composeLeadingElapsed(const WidgetComponentFamily& family, const CueElapsedPreset<S>& row, bool previous,
                              bool tokens, const char* leadTitleKey, std::int64_t leadPiece) {
    const auto piece = [&](std::int64_t raw) {
        return tokens ? formatterToken(raw) : family.component(raw)->label().resolved();
    };
    QString out;
    if (row.withLead) out += localized(leadTitleKey) + u' ' + piece(leadPiece) + u' ';
    return out + CueElapsedTextWidget::elapsedTitleText(previous) + piece(row.format);
}

// The part of a described cue-list kind W that its values V make: V is the
// family's own stored state (default-constructed for a new widget, V::decode
// and V::encode for the stored keys after the style, an optional
// V::encodeBeforeStyle for those before it). B is
// CueStyledTextWidget or CueElapsedTextWidget; a kind whose description
// follows a cue list stores "cueList" after the style.
template <class W, class B, WidgetKind K, class S, class V>
class DescribedValuesWidget : public DescribedWidget<W, B, K, S> {
    using Described = DescribedWidget<W, B, K, S>;
    static constexpr bool elapsed = std::is_base_of_v<CueElapsedTextWidget, B>;

public:
    using Parts = CueListTextWidget::Parts;
    using Values = V;
    using Described::style;

    struct Stored {
        S style;
        QString customLabel;
        bool previous = false;
        std::int64_t cueList = 0;
        V values{};
    };

    // The most derived template links the parts: the subtitle needs its overrides.
    DescribedValuesWidget(Parts parts, Stored stored)
        : DescribedValuesWidget(std::move(parts), std::move(stored), W::description()) {}

    const V& values() const noexcept { return values_; }

    static std::shared_ptr<W> fresh(Parts parts) {
        const auto& d = W::description();
        const std::int64_t cueList = d.followsCueList ? 1 : 0;
        return std::make_shared<W>(std::move(parts), Stored{S(d.defaultStyle), QString(), false, cueList, V{}});
    }
    std::shared_ptr<W> copy(Parts parts) const { return std::make_shared<W>(std::move(parts), stored()); }
    static std::shared_ptr<W> read(Parts parts, const nlohmann::ordered_json& object) {
        const auto& d = W::description();
        Stored s{W::styleFromStored(CueStyledTextWidget::decodeStyleRaw(object)),
                 CueStyledTextWidget::decodeCustomLabel(object, d.storedCustomLabel), false, 0, V{}};
        if constexpr (elapsed) s.previous = B::decodePrevious(object);
        if (d.followsCueList)
            s.cueList = stored::toInteger(stored::require(object, "cueList"), "cueList", INT64_MIN, INT64_MAX);
        s.values = V::decode(object);
        return std::make_shared<W>(std::move(parts), std::move(s));
    }
    void encodeValues(nlohmann::ordered_json& object) const {
        // Values a kind stores between its custom style and its style.
        if constexpr (requires { values_.encodeBeforeStyle(object); }) values_.encodeBeforeStyle(object);
        if constexpr (elapsed)
            this->encodeElapsed(object);
        else
            this->encodeStyle(object);
        if (W::description().followsCueList) object["cueList"] = this->cueList();
        values_.encode(object);
    }
    // The plain shared settings for a kind without values of its own.
    auto settingsFor(const WidgetData& data) {
        CueListWidgetHandlerSettings text;
        if constexpr (elapsed)
            text = this->elapsedHandlerSettings(data);
        else
            text = this->handlerSettings(data);
        if constexpr (std::is_same_v<V, CueNoValues>)
            return text;
        else
            return CueValuesHandlerSettings<V>{std::move(text), values_, W::description().components};
    }

protected:
    // For a change the family reports itself.
    V& editableValues() noexcept { return values_; }
    // Sets a member of the values: on a change, announces it through W's
    // signal and then to the settings document.
    template <class T, class M>
    void changeValue(T M::*member, const std::type_identity_t<T>& value, void (W::*changed)()) {
        this->template changeProperty<W>(values_.*member, value, changed);
    }

private:
    DescribedValuesWidget(Parts parts, Stored s, const WidgetKindDescription& d)
        : DescribedValuesWidget(std::move(parts), s, d, std::bool_constant<elapsed>()) {}
    DescribedValuesWidget(Parts parts, Stored& s, const WidgetKindDescription&, std::false_type)
        : Described(std::move(parts), static_cast<int>(s.style), std::move(s.customLabel), s.cueList),
          values_(std::move(s.values)) {}
    DescribedValuesWidget(Parts parts, Stored& s, const WidgetKindDescription& d, std::true_type)
        : Described(std::move(parts), static_cast<int>(s.style), std::move(s.customLabel), s.previous, s.cueList,
                    {d.elapsedTitlePiece, d.previousTitlePiece}),
          values_(std::move(s.values)) {}

    Stored stored() const {
        Stored s{style(), this->customLabel(), false, this->cueList(), values_};
        if constexpr (elapsed) s.previous = this->previous();
        return s;
    }

    V values_;
};

// A cue kind W whose preset styles come from W::styleTable(), a
// WidgetStyleTable of CuePresetStyle rows (or rows W::compose reads).
template <class W, WidgetKind K, class S, class V = CueNoValues>
class DescribedCueWidget : public DescribedValuesWidget<W, CueStyledTextWidget, K, S, V> {
    using Described = DescribedValuesWidget<W, CueStyledTextWidget, K, S, V>;

public:
    using Described::style;
    using Stored = typename Described::Stored;

    DescribedCueWidget(CueListTextWidget::Parts parts, Stored stored)
        : Described(std::move(parts), std::move(stored)) {
        this->linkParts();
    }

    static const std::vector<S>& allStyles() { return W::styleTable().styles(); }
    // Unknown values read as the table's first style.
    static S styleFromStored(std::int64_t raw) noexcept {
        const auto& table = W::styleTable();
        return table.fromStored(raw, table.styles().front());
    }
    static QString subtitle(S style) {
        if (const auto* row = W::styleTable().row(style)) return W::compose(*row, false);
        return localized("WIDGET_COMMON_STYLE_CUSTOM");
    }
    std::optional<QString> makeFormatterText() const override {
        if (const auto* row = W::styleTable().row(style())) return W::compose(*row, true);
        if (const auto piece = W::description().listNumberPiece) return this->customFormatterText(*piece);
        return this->styleParts().formatterText();
    }
    // A preset's template (tokens) or subtitle (full labels).
    template <class Row>
    static QString compose(const Row& row, bool tokens) {
        std::vector<std::int64_t> pieces;
        for (const auto piece : row.data) pieces.push_back(static_cast<std::int64_t>(piece));
        return CueStyledTextWidget::composePreset(*W::description().components, row.title, row.spaceAfterTitle,
                                                  pieces, tokens);
    }

protected:
    QString presetSubtitle() const override { return W::subtitle(style()); }
};

// The pieces of an elapsed kind's custom style numbered by
// WidgetComponentFamily::elapsed without a lead, the previous-cue title at
// 51; the raw value is stored.
enum class PlainElapsedCustomComponent : std::int64_t {
    elapsedTitle = 1, previousTitle = 51, ssff = 2, mmss = 3, mmssff = 4, hhmmss = 5, hhmmssff = 6, customLabel = 7,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
// The shared time styles of an elapsed kind without a style table of its own.
enum class PlainElapsedStyle : int { elapsedssff = 1, elapsedmmssff = 2, elapsedhhmmssff = 3, custom = 9999 };

// An elapsed kind W, by default with the shared time styles (1 seconds,
// 2 minutes, 3 hours, each with hundredths); W may declare its own style
// table, subtitle and makeFormatterText instead.
template <class W, WidgetKind K, class S, class V = CueNoValues>
class DescribedElapsedWidget : public DescribedValuesWidget<W, CueElapsedTextWidget, K, S, V> {
    using Described = DescribedValuesWidget<W, CueElapsedTextWidget, K, S, V>;

public:
    using Described::style;
    using Stored = typename Described::Stored;

    DescribedElapsedWidget(CueListTextWidget::Parts parts, Stored stored)
        : Described(std::move(parts), std::move(stored)) {
        this->linkParts();
    }

    // A kind with its own W::styleTable() lists those styles, and reads
    // unknown values as the first of them.
    static const std::vector<S>& allStyles() {
        if constexpr (requires { W::styleTable(); }) {
            return W::styleTable().styles();
        } else {
            static const std::vector<S> styles{S(1), S(2), S(3), S(CueStyledTextWidget::customStyleRaw)};
            return styles;
        }
    }
    // Unknown values read as seconds.
    static S styleFromStored(std::int64_t raw) noexcept {
        if constexpr (requires { W::styleTable(); }) {
            const auto& table = W::styleTable();
            return table.fromStored(raw, table.styles().front());
        } else {
            return S(CueElapsedTextWidget::timeStyleFromStored(raw));
        }
    }
    static QString subtitle(S style, bool previous) {
        return CueElapsedTextWidget::timeStyleSubtitle(static_cast<int>(style), previous);
    }
    std::optional<QString> makeFormatterText() const override {
        return this->timeStyleFormatterText(CueElapsedTextWidget::timePiecesOf(*W::description().components));
    }

protected:
    QString presetSubtitle() const override { return W::subtitle(style(), this->previous()); }
};

// The live renderer of a described cue-list kind: the frame, the template
// with its custom label and the family's values, taken from the widget's
// settings when made and on every reconfiguration. Widget handler queue
// after construction.
template <class V>
class CueValuesTextHandler : public WidgetTextHandler {
public:
    using Settings = CueValuesHandlerSettings<V>;

    // Fills the pieces of the kind's components.
    CueValuesTextHandler(const Settings& settings, const Resolution& resolution,
                         std::weak_ptr<WidgetHandlerHost> composition)
        : CueValuesTextHandler(settings, resolution, std::move(composition), filledTokens(*settings.components)) {}

    // Takes the widget's settings again and shows the waiting text.
    void configure(const Settings& settings, const Resolution& resolution) {
        valuesWillChange(values_, settings.values);
        apply(settings, resolution);
    }
    const QString& formatterText() const { return formatter_.formatterText(); }

protected:
    CueValuesTextHandler(const Settings& settings, const Resolution& resolution,
                         std::weak_ptr<WidgetHandlerHost> composition, WidgetTemplateTokens tokens)
        : WidgetTextHandler(settings.text.data, resolution, std::move(composition)), formatter_(tokens) {
        apply(settings, resolution);
    }

    // A reconfiguration is about to take other values (or the same again).
    virtual void valuesWillChange(const V& from, const V& to) {
        (void)from;
        (void)to;
    }
    const V& values() const noexcept { return values_; }
    // An elapsed widget's mode.
    bool previous() const noexcept { return previous_; }
    const WidgetHandlerTextFormatter& formatter() const noexcept { return formatter_; }

private:
    void apply(const Settings& settings, const Resolution& resolution) {
        const auto& text = settings.text;
        configureText(text.data, resolution, text.alignable, text.format, text.colors, text.connection);
        formatter_.setFormatterText(text.format.formatterText.value_or(QString()));
        formatter_.setFormatterCustomLabel(text.format.customLabel);
        values_ = settings.values;
        previous_ = text.previous;
    }

    WidgetHandlerTextFormatter formatter_;
    V values_{};
    bool previous_ = false;
};

// The live renderer of a cue kind whose template is filled from one record
// of the feed, piece by piece; drawn only when the text changed.
template <class V, class Cue>
class CueRecordTextHandler : public CueValuesTextHandler<V> {
public:
    using CueValuesTextHandler<V>::CueValuesTextHandler;

    // The text of one data piece; none for a piece without one.
    virtual std::optional<QString> componentValue(int rawValue, const Cue& cue) const = 0;
    QString fillTemplate(const Cue& cue) const {
        return this->formatter().compiled().fillWith([&](int number) { return componentValue(number, cue); });
    }

protected:
    void showCue(const Cue& cue) { this->showData(WidgetHandlerTextFormatter::shown(fillTemplate(cue))); }
};

// The live renderer of a described elapsed kind: a monotonic clock and a
// text handed over only when it changed.
template <class V>
class CueElapsedValuesHandler : public CueValuesTextHandler<V> {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Clock = std::function<Time()>;

    // The monotonic "now" of a tick; steady_clock unless set.
    void setClock(Clock clock) { clock_ = std::move(clock); }

protected:
    using CueValuesTextHandler<V>::CueValuesTextHandler;

    Time now() const { return clock_(); }
    // Whole microseconds, so the hundredths never round up.
    static double secondsBetween(Time from, Time to) {
        return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1e6;
    }
    // Draws the text unless it is the one shown.
    void show(QString text) {
        text = WidgetHandlerTextFormatter::shown(std::move(text));
        if (text == this->text()) return;
        this->setText(std::move(text));
        this->render();
    }
    // The placeholder while the connection lets no data through, else the text.
    void showOrPlaceholder(const std::function<QString()>& text) {
        const auto& condition = this->connectionCondition();
        show(condition.letsDataThrough() ? text() : condition.placeholderText());
    }

private:
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
};

} // namespace kestrin
