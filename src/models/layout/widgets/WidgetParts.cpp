/*
 * Holds the behaviour of the setting groups a widget is put together from: alignment, connection,
 * custom-style sequence, text format and text colour. A part comes from stored JSON through decode
 * or from another widget through copying or converting, and encode writes it back under the same
 * keys. Setters ignore a value equal to the current one; otherwise they store it, emit a Qt signal
 * and then tell the widget. A new part has no widget until setWidget is called, so until then a
 * change only emits its signal. The custom-style list differs in that its signal goes out before
 * the new list is stored.
 */
#include "models/layout/widgets/WidgetParts.h"

#include "foundation/StoredJson.h"
#include "foundation/StoredUuid.h"
#include "models/layout/widgets/Widget.h"

#include <algorithm>

namespace kestrin {

// ---- Alignable part ----

std::unique_ptr<WidgetAlignableCommon> WidgetAlignableCommon::copying(const WidgetAlignableCommon& other) {
    // A QObject cannot be copied, so a new part takes over the two values. The source's widget
    // pointer and signal connections stay behind, and the new owner has to call setWidget.
    return std::make_unique<WidgetAlignableCommon>(other.alignment_, other.wrapping_);
}

std::unique_ptr<WidgetAlignableCommon> WidgetAlignableCommon::decode(const nlohmann::ordered_json& object) {
    // The bounds 1 to 9 belong to the dereference at the end of this method: a number let through
    // outside them could give an empty optional there.
    const auto raw = stored::toInteger(stored::require(object, "alignment"), "alignment", 1, 9);
    auto wrapping = WidgetWrapping::overflow;
    // A document without the key keeps the overflow set above, so it still loads.
    if (const auto* value = stored::find(object, "wrapping", true)) {
        // An optional integer: a number that names no case reads as
        // overflow, a value of another type fails the widget.
        wrapping = widgetWrappingFromStored(stored::toInteger(*value, "wrapping", INT64_MIN, INT64_MAX));
    }
    return std::make_unique<WidgetAlignableCommon>(*widgetAlignmentFromRawValue(raw), wrapping);
}

void WidgetAlignableCommon::encode(nlohmann::ordered_json& object) const {
    // Both settings are stored as their enum numbers, so renumbering a case would change the
    // meaning of documents already written.
    object["alignment"] = static_cast<int>(alignment_);
    object["wrapping"] = static_cast<int>(wrapping_);
}

void WidgetAlignableCommon::setAlignment(WidgetAlignment alignment) {
    // Setting the current value again, as an editor bound to the signal may do, ends here and
    // cannot start a loop of signals.
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Q_EMIT alignmentChanged();
    if (widget_) widget_->notifyChangeDebounced();
}

void WidgetAlignableCommon::setWrapping(WidgetWrapping wrapping) {
    if (wrapping == wrapping_) return;
    wrapping_ = wrapping;
    Q_EMIT wrappingChanged();
    if (widget_) widget_->notifyChangeDebounced();
}

// ---- Connection part ----

const QUuid& WidgetConnectionCommon::unassignedConnectionId() {
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid for callers that hold it.
    static const QUuid id = QUuid::fromString(QStringLiteral("b6844a0a-ed45-4fb6-bb3d-7beef54d85b8"));
    return id;
}

std::unique_ptr<WidgetConnectionCommon> WidgetConnectionCommon::converting(Widget& source, WidgetKind kind) {
    // Three things must hold to keep the connection: the source has a connection part, the new
    // kind reads a connection at all, and both kinds read the same one. Without the test of
    // newKind, two kinds that read none would compare as equal.
    const auto newKind = connectionKind(kind);
    auto* part = source.connection();
    if (part && newKind && connectionKind(source.kind()) == newKind) {
        return std::make_unique<WidgetConnectionCommon>(part->connectionId());
    }
    // In the other cases the new widget starts unbound, since an id of another connection kind
    // would point it at data it cannot show.
    return std::make_unique<WidgetConnectionCommon>(unassignedConnectionId());
}

std::unique_ptr<WidgetConnectionCommon> WidgetConnectionCommon::decode(const nlohmann::ordered_json& object) {
    // Any UUID: the all-zero one names no connection, as an unknown one does.
    return std::make_unique<WidgetConnectionCommon>(stored::toUuid(stored::require(object, "connectionId"), "connectionId"));
}

void WidgetConnectionCommon::encode(nlohmann::ordered_json& object) const {
    // Written in upper case without braces, in the form B6844A0A-ED45-4FB6-BB3D-7BEEF54D85B8.
    object["connectionId"] = connectionId_.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

void WidgetConnectionCommon::setConnectionId(const QUuid& id) {
    if (id == connectionId_) return;
    connectionId_ = id;
    Q_EMIT connectionIdChanged();
    // A new connection goes through its own hook on the widget, not through the debounced notice
    // the other parts use.
    if (widget_) widget_->connectionDidChange();
}

// ---- Custom-style part ----

std::unique_ptr<WidgetCustomStyleCommon> WidgetCustomStyleCommon::copying(const WidgetCustomStyleCommon& other) {
    // The family is only pointed to, not owned, so it must outlive this part and every copy of it.
    return std::make_unique<WidgetCustomStyleCommon>(*other.family_, other.components_);
}

std::unique_ptr<WidgetCustomStyleCommon> WidgetCustomStyleCommon::decode(const nlohmann::ordered_json& object,
                                                                         const WidgetComponentFamily& family) {
    const auto& array =
        stored::toArray(stored::require(object, "styleCustomStyleComponents"), "styleCustomStyleComponents");
    std::vector<std::int64_t> raws;
    raws.reserve(array.size());
    for (const auto& element : array) {
        // The whole integer range is let through, because sorting out unknown numbers is left to
        // wrapAll; a narrower range would fail the widget instead.
        raws.push_back(stored::toInteger(element, "styleCustomStyleComponents", INT64_MIN, INT64_MAX));
    }
    return std::make_unique<WidgetCustomStyleCommon>(family, WidgetCustomComponentWrapper::wrapAll(family, raws));
}

void WidgetCustomStyleCommon::encode(nlohmann::ordered_json& object) const {
    object["styleCustomStyleComponents"] = encodeIds();
}

std::vector<std::int64_t> WidgetCustomStyleCommon::encodeIds() const {
    std::vector<std::int64_t> ids;
    ids.reserve(components_.size());
    // List order is the order of the text, and one component may occur several times, so the
    // numbers are written position by position without sorting or merging.
    for (const auto& c : components_) ids.push_back(c.encodeId);
    return ids;
}

QString WidgetCustomStyleCommon::subtitle() const {
    QString text;
    for (const auto& c : components_) text += c.labelBrief.resolved();
    return text;
}

QString WidgetCustomStyleCommon::formatterText() const {
    QString text;
    for (const auto& c : components_) text += c.formatterValue;
    return text;
}

// The last step of every edit. The caller has already emitted componentsChanged, so this only
// stores the list and informs the widget.
void WidgetCustomStyleCommon::change(std::vector<WidgetCustomComponentWrapper> next) {
    // The comparison has to come before the move, which leaves next with no usable content.
    const bool equal = next == components_; // same length and the same id at every position
    components_ = std::move(next);
    if (equal) return;
    if (widget_) {
        // The subtitle is built from the components, so it is refreshed from the new list before
        // the change is reported.
        widget_->refreshListSubtitle();
        notifyWidget();
    }
}

void WidgetCustomStyleCommon::replaceComponents(std::vector<WidgetCustomComponentWrapper> components) {
    if (components == components_) return;
    Q_EMIT componentsChanged();
    change(std::move(components));
}

void WidgetCustomStyleCommon::append(std::int64_t rawValue) {
    // A number the family does not know adds nothing and emits nothing.
    const auto* component = family_->component(rawValue);
    if (!component) return;
    // The edit is made on a copy, so components() still returns the old list while the signal is
    // being delivered.
    auto next = components_;
    next.push_back(WidgetCustomComponentWrapper::wrap(*family_, *component));
    Q_EMIT componentsChanged();
    change(std::move(next));
}

void WidgetCustomStyleCommon::remove(std::size_t index) {
    if (index >= components_.size()) return;
    auto next = components_;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(index));
    Q_EMIT componentsChanged();
    change(std::move(next));
}

// Offsets past the end match no entry. The signal goes out even when nothing was removed, but
// change then finds equal lists and leaves the widget alone.
void WidgetCustomStyleCommon::remove(const std::set<std::size_t>& offsets) {
    std::vector<WidgetCustomComponentWrapper> next;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!offsets.count(i)) next.push_back(components_[i]);
    }
    Q_EMIT componentsChanged();
    change(std::move(next));
}

// Splits the list into moved entries and those before and after the destination, then joins them.
// The destination counts positions in the old list: with A B C D, offsets {0} and destination 3,
// before is B C, moving is A and after is D, which gives B C A D.
void WidgetCustomStyleCommon::move(const std::set<std::size_t>& offsets, std::size_t destination) {
    std::vector<WidgetCustomComponentWrapper> moving;
    std::vector<WidgetCustomComponentWrapper> before;
    std::vector<WidgetCustomComponentWrapper> after;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (offsets.count(i)) {
            moving.push_back(components_[i]);
        } else if (i < destination) {
            before.push_back(components_[i]);
        } else {
            after.push_back(components_[i]);
        }
    }
    before.insert(before.end(), moving.begin(), moving.end());
    before.insert(before.end(), after.begin(), after.end());
    Q_EMIT componentsChanged();
    change(std::move(before));
}

void WidgetCustomStyleCommon::replaceComponent(std::int64_t a, std::int64_t b) {
    const auto* replacement = family_->component(b);
    if (!replacement) return;
    auto next = components_;
    for (auto& entry : next) {
        if (entry.encodeId == a) entry = WidgetCustomComponentWrapper::wrap(*family_, *replacement);
    }
    // If no entry matched a, or a equals b, the lists compare as equal and replaceComponents ends
    // without a signal.
    replaceComponents(std::move(next));
}

void WidgetCustomStyleCommon::notifyWidget() {
    if (widget_) widget_->notifyChangeDebounced();
}

// ---- Text format ----

std::unique_ptr<WidgetTextFormatCommon> WidgetTextFormatCommon::copying(const WidgetTextFormatCommon& other) {
    auto part = std::make_unique<WidgetTextFormatCommon>();
    part->fontSize_ = other.fontSize_;
    part->font_ = other.font_;
    part->bold_ = other.bold_;
    part->italic_ = other.italic_;
    part->underline_ = other.underline_;
    return part;
}

std::unique_ptr<WidgetTextFormatCommon> WidgetTextFormatCommon::decode(const nlohmann::ordered_json& object,
                                                                       bool migrating, const WidgetTextFormatKeys& keys) {
    auto part = std::make_unique<WidgetTextFormatCommon>();
    // The size is read without the given keys, as it has the same stored name for plain and
    // prefixed families; encode does likewise.
    part->fontSize_ = WidgetFontSize::decode(object, migrating);
    const auto font = stored::toInteger(stored::require(object, keys.font), keys.font, INT64_MIN, INT64_MAX);
    // The cast is valid only for 1 to 6, so the range is tested first; 0 or 7 gives menlo.
    part->font_ = font >= 1 && font <= 6 ? static_cast<WidgetFont>(font) : WidgetFont::menlo;
    part->bold_ = stored::toBool(stored::require(object, keys.bold), keys.bold);
    part->italic_ = stored::toBool(stored::require(object, keys.italic), keys.italic);
    part->underline_ = stored::toBool(stored::require(object, keys.underline), keys.underline);
    return part;
}

void WidgetTextFormatCommon::encode(nlohmann::ordered_json& object, const WidgetTextFormatKeys& keys) const {
    object["fontSizeValue"] = stored::number(fontSize_.rawValue, "fontSizeValue");
    object[keys.font] = static_cast<int>(font_);
    object[keys.bold] = bold_;
    object[keys.italic] = italic_;
    object[keys.underline] = underline_;
}

// The shared body of the five setters. They emit one common signal, so a listener has to read the
// part again to learn which setting changed.
template <class T>
void WidgetTextFormatCommon::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT textFormatChanged();
    if (widget_) widget_->notifyChangeDebounced();
}

void WidgetTextFormatCommon::setFontSize(WidgetFontSize size) { assign(fontSize_, size); }
void WidgetTextFormatCommon::setFont(WidgetFont font) { assign(font_, font); }
void WidgetTextFormatCommon::setBold(bool bold) { assign(bold_, bold); }
void WidgetTextFormatCommon::setItalic(bool italic) { assign(italic_, italic); }
void WidgetTextFormatCommon::setUnderline(bool underline) { assign(underline_, underline); }

// ---- Text colour ----

std::unique_ptr<WidgetTextColorCommon> WidgetTextColorCommon::copying(const WidgetTextColorCommon& other) {
    auto part = std::make_unique<WidgetTextColorCommon>();
    part->textColor_ = other.textColor_;
    part->style_ = other.style_;
    part->backgroundColor_ = other.backgroundColor_;
    return part;
}

std::unique_ptr<WidgetTextColorCommon> WidgetTextColorCommon::decode(const nlohmann::ordered_json& object) {
    auto part = std::make_unique<WidgetTextColorCommon>();
    stored::require(object, "textColor").get_to(part->textColor_);
    const auto style = stored::toInteger(stored::require(object, "textBackgroundStyle"), "textBackgroundStyle",
                                         INT64_MIN, INT64_MAX);
    // Any integer is accepted above and mapped to a style here, while a missing key or a value of
    // another type fails the decoding.
    part->style_ = widgetBackgroundFromStored(style);
    stored::require(object, "textBackgroundColor").get_to(part->backgroundColor_);
    return part;
}

void WidgetTextColorCommon::encode(nlohmann::ordered_json& object) const {
    object["textColor"] = textColor_;
    object["textBackgroundStyle"] = static_cast<int>(style_);
    object["textBackgroundColor"] = backgroundColor_;
}

// Works as in the text format part: colour, style and background share one signal, and an equal
// value does nothing.
template <class T>
void WidgetTextColorCommon::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT textColorChanged();
    if (widget_) widget_->notifyChangeDebounced();
}

void WidgetTextColorCommon::setTextColor(const StoredColor& color) { assign(textColor_, color); }
void WidgetTextColorCommon::setTextBackgroundStyle(WidgetBackground style) { assign(style_, style); }
void WidgetTextColorCommon::setTextBackgroundColor(const StoredColor& color) { assign(backgroundColor_, color); }

} // namespace kestrin
