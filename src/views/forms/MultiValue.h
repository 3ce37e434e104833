#pragma once

#include "foundation/LocalizedStrings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrin {

// One edited property of one object: how to read it and how to write it.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

// One property of every selected object, in selection order: the editing
// model of every multi-value control. A source whose object is gone reads
// nothing and is written nowhere. Main thread.
template <class T>
class MultiBinding {
public:
    struct Source {
        // None once the object is gone.
        std::function<std::optional<T>()> get;
        std::function<void(const T&)> set;
    };

    MultiBinding() = default;
    explicit MultiBinding(std::vector<Source> sources) : sources_(std::move(sources)) {}

    // Over shared objects, held weakly: get(object) and set(object, value).
    template <class Object, class Get, class Set>
    static MultiBinding over(const std::vector<std::shared_ptr<Object>>& objects, Get get, Set set) {
        std::vector<Source> sources;
        for (const auto& object : objects) {
            std::weak_ptr<Object> weak = object;
            sources.push_back({[weak, get]() -> std::optional<T> {
                                   if (auto locked = weak.lock()) return T(get(*locked));
                                   return std::nullopt;
                               },
                               [weak, set](const T& value) {
                                   if (auto locked = weak.lock()) set(*locked, value);
                               }});
        }
        return MultiBinding(std::move(sources));
    }

    // One object's property as a selection of one.
    static MultiBinding single(Binding<T> binding) {
        return MultiBinding({Source{[get = binding.get]() -> std::optional<T> { return get(); }, binding.set}});
    }

    // The values of the sources still there, in order.
    std::vector<T> values() const {
        std::vector<T> result;
        for (const auto& source : sources_) {
            if (auto value = source.get()) result.push_back(std::move(*value));
        }
        return result;
    }
    std::optional<T> first() const {
        for (const auto& source : sources_) {
            if (auto value = source.get()) return value;
        }
        return std::nullopt;
    }
    bool empty() const { return !first().has_value(); }
    // Some value differs from the first one.
    bool isMixed() const;
    // Writes the value into every source, in order, whether or not it already holds it.
    void setAll(const T& value) const {
        for (const auto& source : sources_) source.set(value);
    }

private:
    std::vector<Source> sources_;
};

// Whether any source's value differs from the first source's: every value is
// compared with the first, never with its neighbour, and the walk stops at
// the first difference. No source, or one, is never mixed.
template <class Range, class Projection>
bool isMixed(Projection&& projection, const Range& sources) {
    auto it = std::begin(sources);
    const auto end = std::end(sources);
    if (it == end) return false;
    const auto reference = projection(*it);
    for (++it; it != end; ++it) {
        if (!(projection(*it) == reference)) return true;
    }
    return false;
}

// Mixed over several values of each source (x then y, bold then italic then
// underline): a source differs from the first in any of them.
template <class Range, class... Projections>
bool isMixedInAny(const Range& sources, Projections&&... projections) {
    return (isMixed(projections, sources) || ...);
}

template <class T>
bool MultiBinding<T>::isMixed() const {
    if constexpr (std::is_same_v<T, QString>) {
        // Texts that read the same (a composed or a decomposed accent) agree.
        return kestrin::isMixed([](const QString& value) { return value.normalized(QString::NormalizationForm_C); },
                                values());
    } else {
        return kestrin::isMixed([](const T& value) -> const T& { return value; }, values());
    }
}

// The mark a row label carries while its values differ: a space and an em dash.
// One member of the settings a widget keeps as one value (settings() and
// setSettings()), over every source: a write changes that member alone. V
// is what the control takes, T what the member stores.
template <class V, class W, class Settings, class T>
MultiBinding<V> bindSettingsMember(const std::vector<std::shared_ptr<W>>& sources, T Settings::*member) {
    return MultiBinding<V>::over(
        sources, [member](W& w) { return V(w.settings().*member); },
        [member](W& w, const V& value) {
            auto s = w.settings();
            s.*member = T(value);
            w.setSettings(s);
        });
}

inline QString mixedMark() { return QStringLiteral(" \u2014"); }

inline QString markingMixed(const QString& label, bool mixed) { return mixed ? label + mixedMark() : label; }

// A row label: the label, followed by the mixed mark while the sources differ
// in any of the projected values.
template <class Range, class... Projections>
QString labelMarkingMixed(const QString& label, const Range& sources, Projections&&... projections) {
    return markingMixed(label, isMixedInAny(sources, std::forward<Projections>(projections)...));
}

template <class T>
QString labelMarkingMixed(const QString& label, const MultiBinding<T>& binding) {
    return markingMixed(label, binding.isMixed());
}

// What a mixed text field shows as its prompt.
inline QString mixedPlaceholder() { return localized("WIDGET_COMMON_MIXED_PLACEHOLDER"); }

} // namespace kestrin
