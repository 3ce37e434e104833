#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// "%0" and the digits below 10, "%" and the digits from 10: 1 is "%01", 101 "%101".
QString formatterToken(std::int64_t rawValue);

// One component of a family's custom style, as the family declares it.
struct WidgetCustomComponent {
    enum class Sort { title, data, customLabel, delimiter };

    std::int64_t rawValue;
    Sort sort;
    std::string labelKey;
    std::string labelBriefKey;
    // The localized title of a title component; the character of a delimiter.
    std::string value;
    bool canBeMultiline = false;

    std::int64_t encodeId() const noexcept { return rawValue; }
    LocalizedStringResource label() const { return LocalizedStringResource::plain(labelKey); }
    LocalizedStringResource labelBrief() const { return LocalizedStringResource::plain(labelBriefKey); }
};

// The closed set of components of one widget family, in declaration order.
// Each family declares one, once, in its own folder.
class WidgetComponentFamily {
public:
    using Formatter = std::function<QString(const WidgetCustomComponent&)>;

    WidgetComponentFamily(std::string name, std::vector<WidgetCustomComponent> components, Formatter formatter = {});

    const std::string& name() const noexcept { return name_; }
    const std::vector<WidgetCustomComponent>& allCases() const noexcept { return components_; }
    // None for a number that is no component of this family.
    const WidgetCustomComponent* component(std::int64_t rawValue) const noexcept;
    // What the component contributes to a template: a title's localized text,
    // a data or custom-label token, a delimiter's character; a family may
    // give its own rule (date patterns).
    QString formatterValue(const WidgetCustomComponent& component) const;

    // The five shared delimiters 101...105; without the slash only 101...104.
    static std::vector<WidgetCustomComponent> delimiters(bool withSlash = true);
    // Pieces of a family numbered in its own way, labelled
    // prefix_COMPONENT_FULL_piece and prefix_COMPONENT_BRIEF_piece: a title
    // (contributing its full wording), a data piece, the shared custom label;
    // and the family of such pieces followed by the five delimiters.
    static WidgetCustomComponent titlePiece(std::int64_t raw, std::string_view prefix, std::string_view piece);
    static WidgetCustomComponent dataPiece(std::int64_t raw, std::string_view prefix, std::string_view piece);
    static WidgetCustomComponent customLabelPiece(std::int64_t raw);
    // A piece of any sort labelled as above; only a title contributes its wording.
    static WidgetCustomComponent piece(std::int64_t raw, WidgetCustomComponent::Sort sort, std::string_view prefix,
                                       std::string_view name);
    static WidgetComponentFamily withDelimiters(std::string name, std::vector<WidgetCustomComponent> pieces);
    // A family numbered as the cue kinds number theirs: the titles from 1,
    // the data pieces after them, the custom label, then the delimiters.
    // Labels are prefix_COMPONENT_FULL_piece and prefix_COMPONENT_BRIEF_piece;
    // a title contributes its full wording, or with briefTitles its brief one.
    static WidgetComponentFamily numbered(std::string name, std::string_view prefix,
                                          const std::vector<std::string_view>& titles,
                                          const std::vector<std::string_view>& data, bool briefTitles = false);
    // What an elapsed kind follows besides the time: the list or playback,
    // named as in numbered.
    struct ElapsedLead {
        std::string_view prefix;
        std::string_view title;
        std::string_view data;
    };
    // An elapsed kind's family. With a lead: its title 1, the elapsed title
    // 2, the previous-elapsed title, the lead 3, the time formats ssff, mmss,
    // mmssff, hhmmss, hhmmssff 4...8, the custom label 9; without: the
    // elapsed title 1, the previous-elapsed title, the formats 2...6, the
    // custom label 7. The delimiters follow.
    static WidgetComponentFamily elapsed(std::string name, std::int64_t previousTitle,
                                         std::optional<ElapsedLead> lead = std::nullopt);

private:
    std::string name_;
    std::vector<WidgetCustomComponent> components_;
    Formatter formatter_;
};

// One chosen component of a custom style. Equality looks at the id alone.
struct WidgetCustomComponentWrapper {
    QUuid id;
    std::int64_t encodeId = 0;
    LocalizedStringResource label;
    LocalizedStringResource labelBrief;
    QString formatterValue;
    bool canBeMultiline = false;

    static WidgetCustomComponentWrapper wrap(const WidgetComponentFamily& family,
                                             const WidgetCustomComponent& component);
    // One wrapper per raw value, in order, each with a new id; numbers that
    // name no component are skipped.
    static std::vector<WidgetCustomComponentWrapper> wrapAll(const WidgetComponentFamily& family,
                                                             const std::vector<std::int64_t>& rawValues);

    friend bool operator==(const WidgetCustomComponentWrapper& a, const WidgetCustomComponentWrapper& b) {
        return a.id == b.id;
    }
};

// The custom-style pieces of the oldest automation-cue widgets; read only.
const WidgetComponentFamily& legacyAutoCueStyleComponents();

} // namespace kestrin
