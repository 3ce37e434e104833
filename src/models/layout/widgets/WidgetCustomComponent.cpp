/*
 * Builds the numbered pieces that custom styles are composed of and turns chosen numbers into
 * template text. The family builders hand out raw values in list order and append the shared
 * delimiters last. Wrapping then looks each number up in its family and stores the text from
 * formatterValue. The raw value is the key throughout, so inserting or reordering pieces in a
 * builder changes what existing numbers mean.
 */
#include "models/layout/widgets/WidgetCustomComponent.h"

namespace kestrin {

QString formatterToken(std::int64_t rawValue) {
    // The lower bound keeps the padding zero away from negative numbers: -1 gives "%-1", not
    // "%0-1".
    return rawValue < 10 && rawValue >= 0 ? QStringLiteral("%0") + QString::number(rawValue)
                                          : QStringLiteral("%") + QString::number(rawValue);
}

namespace {

using Sort = WidgetCustomComponent::Sort;

// With prefix WIDGET_COMMON, wording FULL and piece ELAPSED_TITLE the key is
// WIDGET_COMMON_COMPONENT_FULL_ELAPSED_TITLE.
std::string componentKey(std::string_view prefix, const char* wording, std::string_view piece) {
    return std::string(prefix) + "_COMPONENT_" + wording + "_" + std::string(piece);
}

WidgetCustomComponent titleComponent(std::int64_t raw, std::string_view prefix, std::string_view piece,
                                     bool briefValue = false) {
    auto full = componentKey(prefix, "FULL", piece);
    auto brief = componentKey(prefix, "BRIEF", piece);
    // Copied here because the return statement moves both keys away. The value is still a key;
    // formatterValue localizes it when the piece is used.
    std::string value = briefValue ? brief : full;
    return {raw, Sort::title, std::move(full), std::move(brief), std::move(value)};
}

// Needs no value of its own, since formatterValue derives the token from the raw value.
WidgetCustomComponent dataComponent(std::int64_t raw, std::string_view prefix, std::string_view piece) {
    return {raw, Sort::data, componentKey(prefix, "FULL", piece), componentKey(prefix, "BRIEF", piece), ""};
}

WidgetCustomComponent customLabelComponent(std::int64_t raw) {
    return {raw, Sort::customLabel, "WIDGET_COMMON_COMPONENT_FULL_CUSTOM_LABEL",
            "WIDGET_COMMON_COMPONENT_BRIEF_CUSTOM_LABEL", ""};
}

WidgetComponentFamily withDelimiters(std::string name, std::vector<WidgetCustomComponent> components) {
    // delimiters() returns a fresh vector that lives until the loop ends, so its elements can be
    // moved out.
    for (auto& d : WidgetComponentFamily::delimiters()) components.push_back(std::move(d));
    return WidgetComponentFamily(std::move(name), std::move(components));
}

} // namespace

WidgetCustomComponent WidgetComponentFamily::titlePiece(std::int64_t raw, std::string_view prefix,
                                                        std::string_view piece) {
    return titleComponent(raw, prefix, piece);
}

WidgetCustomComponent WidgetComponentFamily::dataPiece(std::int64_t raw, std::string_view prefix,
                                                       std::string_view piece) {
    return dataComponent(raw, prefix, piece);
}

WidgetCustomComponent WidgetComponentFamily::customLabelPiece(std::int64_t raw) { return customLabelComponent(raw); }

WidgetCustomComponent WidgetComponentFamily::piece(std::int64_t raw, Sort sort, std::string_view prefix,
                                                   std::string_view name) {
    auto full = componentKey(prefix, "FULL", name);
    auto brief = componentKey(prefix, "BRIEF", name);
    std::string value = sort == Sort::title ? full : std::string();
    return {raw, sort, std::move(full), std::move(brief), std::move(value)};
}

WidgetComponentFamily WidgetComponentFamily::withDelimiters(std::string name,
                                                            std::vector<WidgetCustomComponent> pieces) {
    // The qualified name selects the free helper above. Unqualified, the call would find this
    // member and recurse without end.
    return kestrin::withDelimiters(std::move(name), std::move(pieces));
}

WidgetComponentFamily WidgetComponentFamily::numbered(std::string name, std::string_view prefix,
                                                      const std::vector<std::string_view>& titles,
                                                      const std::vector<std::string_view>& data, bool briefTitles) {
    std::vector<WidgetCustomComponent> all;
    // One counter runs through both lists: two titles and three data pieces get 1, 2 and 3 to 5,
    // and the custom label 6. Titles and data together must stay below 100, or a number would
    // collide with the delimiters from 101.
    std::int64_t raw = 1;
    for (const auto piece : titles) all.push_back(titleComponent(raw++, prefix, piece, briefTitles));
    for (const auto piece : data) all.push_back(dataComponent(raw++, prefix, piece));
    all.push_back(customLabelComponent(raw));
    return withDelimiters(std::move(name), std::move(all));
}

WidgetComponentFamily WidgetComponentFamily::elapsed(std::string name, std::int64_t previousTitle,
                                                     std::optional<ElapsedLead> lead) {
    std::vector<WidgetCustomComponent> all;
    std::int64_t raw = 1;
    if (lead) all.push_back(titleComponent(raw++, lead->prefix, lead->title));
    all.push_back(titleComponent(raw++, "WIDGET_COMMON", "ELAPSED_TITLE"));
    // The caller's number does not advance the counter, so the pieces after it keep their numbers
    // whatever is passed. It must differ from the others: with a lead, passing 4 would hide the
    // first time format, because lookup returns the earlier entry.
    all.push_back(titleComponent(previousTitle, "WIDGET_COMMON", "PREVIOUS_ELAPSED_TITLE"));
    // The lead is tested a second time so that its data piece follows the titles in the list; with
    // a lead the counter stands at 3 here.
    if (lead) all.push_back(dataComponent(raw++, lead->prefix, lead->data));
    for (const char* piece : {"TIME_FORMAT_SSFF", "TIME_FORMAT_MMSS", "TIME_FORMAT_MMSSFF", "TIME_FORMAT_HHMMSS",
                              "TIME_FORMAT_HHMMSSFF"}) {
        all.push_back(dataComponent(raw++, "WIDGET_COMMON", piece));
    }
    all.push_back(customLabelComponent(raw));
    return withDelimiters(std::move(name), std::move(all));
}

WidgetComponentFamily::WidgetComponentFamily(std::string name, std::vector<WidgetCustomComponent> components,
                                             Formatter formatter)
    : name_(std::move(name)), components_(std::move(components)), formatter_(std::move(formatter)) {}

// Scans in declaration order, so the first of two equal numbers wins. The pointer refers into this
// family's own vector and is valid only while the family lives.
const WidgetCustomComponent* WidgetComponentFamily::component(std::int64_t rawValue) const noexcept {
    for (const auto& c : components_) {
        if (c.rawValue == rawValue) return &c;
    }
    return nullptr;
}

QString WidgetComponentFamily::formatterValue(const WidgetCustomComponent& component) const {
    // A family's own rule replaces the handling of every sort, delimiters included.
    if (formatter_) return formatter_(component);
    switch (component.sort) {
    case WidgetCustomComponent::Sort::title: return localized(component.value.c_str());
    case WidgetCustomComponent::Sort::data:
    // The custom label is a placeholder like the data pieces: number 7 becomes "%07", and the
    // label's text is not inserted here.
    case WidgetCustomComponent::Sort::customLabel: return formatterToken(component.rawValue);
    case WidgetCustomComponent::Sort::delimiter: return QString::fromStdString(component.value);
    }
    return {};
}

std::vector<WidgetCustomComponent> WidgetComponentFamily::delimiters(bool withSlash) {
    using S = WidgetCustomComponent::Sort;
    std::vector<WidgetCustomComponent> all{
        {101, S::delimiter, "COMMON_COMPONENT_FULL_HYPHEN", "COMMON_COMPONENT_BRIEF_HYPHEN", "-"},
        {102, S::delimiter, "COMMON_COMPONENT_FULL_PERIOD", "COMMON_COMPONENT_BRIEF_PERIOD", "."},
        {103, S::delimiter, "COMMON_COMPONENT_FULL_COLON", "COMMON_COMPONENT_BRIEF_COLON", ":"},
        {104, S::delimiter, "COMMON_COMPONENT_FULL_SPACE", "COMMON_COMPONENT_BRIEF_SPACE", " "},
    };
    if (withSlash) {
        all.push_back({105, S::delimiter, "COMMON_COMPONENT_FULL_FORWARD_SLASH", "COMMON_COMPONENT_BRIEF_FORWARD_SLASH",
                       "/"});
    }
    return all;
}

// The formatter text is computed now and stored, so a wrapper does not follow later changes. The
// fresh id makes two wrappers of the same component unequal, which lets a style hold one piece
// twice.
WidgetCustomComponentWrapper WidgetCustomComponentWrapper::wrap(const WidgetComponentFamily& family,
                                                                const WidgetCustomComponent& component) {
    return {QUuid::createUuid(), component.encodeId(), component.label(), component.labelBrief(),
            family.formatterValue(component), component.canBeMultiline};
}

std::vector<WidgetCustomComponentWrapper> WidgetCustomComponentWrapper::wrapAll(
    const WidgetComponentFamily& family, const std::vector<std::int64_t>& rawValues) {
    std::vector<WidgetCustomComponentWrapper> wrappers;
    wrappers.reserve(rawValues.size());
    for (auto raw : rawValues) {
        // Skipping makes the result shorter than the input, so positions in the two lists need not
        // match: 1, 999, 1 gives two wrappers when 999 names nothing.
        if (const auto* c = family.component(raw)) wrappers.push_back(wrap(family, *c));
    }
    return wrappers;
}

const WidgetComponentFamily& legacyAutoCueStyleComponents() {
    static const WidgetComponentFamily family = [] {
        using S = WidgetCustomComponent::Sort;
        std::vector<WidgetCustomComponent> all;
        // Listing the numbers lets wrapAll find these pieces instead of dropping them. Without the
        // formatter below, the data sort would make them yield tokens such as "%01".
        for (std::int64_t raw : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 102, 103, 104, 105}) {
            all.push_back({raw, S::data, "COMMON_COMPONENT_FULL_HYPHEN", "COMMON_COMPONENT_FULL_HYPHEN", ""});
        }
        // Its pieces carry no template text of their own.
        return WidgetComponentFamily("LegacyAutoCueStyleComponent", std::move(all),
                                     [](const WidgetCustomComponent&) { return QString(); });
    }();
    return family;
}

} // namespace kestrin
