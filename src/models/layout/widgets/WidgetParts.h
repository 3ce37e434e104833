#pragma once

#include "foundation/StoredColor.h"
#include "models/layout/widgets/WidgetCustomComponent.h"
#include "models/layout/widgets/WidgetKind.h"
#include "models/layout/widgets/WidgetTextFormat.h"

#include <nlohmann/json.hpp>

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace kestrin {

class Widget;
class WidgetHandler;

// The handler's copy of a widget's identity and frame (location and render size).
struct WidgetData {
    QUuid id;
    QPointF location;
    QSizeF size;
    friend bool operator==(const WidgetData&, const WidgetData&) = default;
};

// The handler's copy of a widget's connection choice.
struct WidgetConnectionData {
    QUuid connectionId;
    friend bool operator==(const WidgetConnectionData&, const WidgetConnectionData&) = default;
};

// A pending re-application of a widget's settings, captured when it was made,
// to the widget's live handler.
struct WidgetReconfiguration {
    QUuid widgetId;
    std::function<void(WidgetHandler&)> apply;
};

// Where the text sits in the widget's frame and what happens to text wider
// than it. Reports a real change to its widget.
class WidgetAlignableCommon : public QObject {
    Q_OBJECT
public:
    WidgetAlignableCommon(WidgetAlignment alignment, WidgetWrapping wrapping)
        : alignment_(alignment), wrapping_(wrapping) {}
    static std::unique_ptr<WidgetAlignableCommon> copying(const WidgetAlignableCommon& other);
    // "alignment" required (1...9); "wrapping" an optional integer, any but 2
    // or 3 is overflow; a "wrapping" that is no integer fails the decoding.
    static std::unique_ptr<WidgetAlignableCommon> decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;

    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    WidgetAlignment alignment() const noexcept { return alignment_; }
    void setAlignment(WidgetAlignment alignment);
    WidgetWrapping wrapping() const noexcept { return wrapping_; }
    void setWrapping(WidgetWrapping wrapping);
    WidgetAlignableData data() const noexcept { return {alignment_, wrapping_}; }

Q_SIGNALS:
    void alignmentChanged();
    void wrappingChanged();

private:
    Widget* widget_ = nullptr;
    WidgetAlignment alignment_;
    WidgetWrapping wrapping_;
};

// The connection whose data the widget shows.
class WidgetConnectionCommon : public QObject {
    Q_OBJECT
public:
    // "b6844a0a-ed45-4fb6-bb3d-7beef54d85b8": bound to no connection.
    static const QUuid& unassignedConnectionId();

    explicit WidgetConnectionCommon(QUuid connectionId) : connectionId_(connectionId) {}
    static std::unique_ptr<WidgetConnectionCommon> copying(const WidgetConnectionCommon& other) {
        return std::make_unique<WidgetConnectionCommon>(other.connectionId_);
    }
    // Keeps the source's connection only when both kinds read the same connection kind.
    static std::unique_ptr<WidgetConnectionCommon> converting(Widget& source, WidgetKind kind);
    static std::unique_ptr<WidgetConnectionCommon> decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;

    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    const QUuid& connectionId() const noexcept { return connectionId_; }
    void setConnectionId(const QUuid& id);

Q_SIGNALS:
    void connectionIdChanged();

private:
    Widget* widget_ = nullptr;
    QUuid connectionId_;
};

// The operator's own sequence of a family's components that makes up the
// widget's text when its style is the custom one.
class WidgetCustomStyleCommon : public QObject {
    Q_OBJECT
public:
    WidgetCustomStyleCommon(const WidgetComponentFamily& family, std::vector<WidgetCustomComponentWrapper> components)
        : family_(&family), components_(std::move(components)) {}
    // The same entries, ids included.
    static std::unique_ptr<WidgetCustomStyleCommon> copying(const WidgetCustomStyleCommon& other);
    // "styleCustomStyleComponents" required, a list of integers; numbers that
    // name no component of the family are dropped.
    static std::unique_ptr<WidgetCustomStyleCommon> decode(const nlohmann::ordered_json& object,
                                                           const WidgetComponentFamily& family);
    void encode(nlohmann::ordered_json& object) const;

    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    const WidgetComponentFamily& family() const noexcept { return *family_; }
    const std::vector<WidgetCustomComponentWrapper>& components() const noexcept { return components_; }
    std::vector<std::int64_t> encodeIds() const;
    // The brief labels joined without separator.
    QString subtitle() const;
    // The formatter values joined without separator.
    QString formatterText() const;

    void replaceComponents(std::vector<WidgetCustomComponentWrapper> components);
    void append(std::int64_t rawValue);
    // An index outside the list changes nothing.
    void remove(std::size_t index);
    void remove(const std::set<std::size_t>& offsets);
    // The entries at the offsets, in their order, before the entry that stood
    // at the destination (the count moves them to the end).
    void move(const std::set<std::size_t>& offsets, std::size_t destination);
    // Every entry of component a becomes a fresh entry of component b.
    void replaceComponent(std::int64_t a, std::int64_t b);
    void notifyWidget();

Q_SIGNALS:
    void componentsChanged();

private:
    void change(std::vector<WidgetCustomComponentWrapper> next);

    Widget* widget_ = nullptr;
    const WidgetComponentFamily* family_;
    std::vector<WidgetCustomComponentWrapper> components_;
};

// The stored keys of the font and its decorations: the framework's own, or
// the prefixed ones a family stores them under.
struct WidgetTextFormatKeys {
    const char* font;
    const char* bold;
    const char* italic;
    const char* underline;
};
inline constexpr WidgetTextFormatKeys plainTextFormatKeys{"font", "bold", "italic", "underline"};
inline constexpr WidgetTextFormatKeys prefixedTextFormatKeys{"textFont", "textBold", "textItalic", "textUnderline"};

// The text format settings of a widget: size, font and decorations.
class WidgetTextFormatCommon : public QObject {
    Q_OBJECT
public:
    WidgetTextFormatCommon() = default;
    static std::unique_ptr<WidgetTextFormatCommon> copying(const WidgetTextFormatCommon& other);
    // "fontSizeValue" (or the older forms), "font" (unknown numbers read as
    // menlo), "bold", "italic", "underline" required, under the keys given.
    static std::unique_ptr<WidgetTextFormatCommon> decode(const nlohmann::ordered_json& object, bool migrating,
                                                          const WidgetTextFormatKeys& keys = plainTextFormatKeys);
    void encode(nlohmann::ordered_json& object, const WidgetTextFormatKeys& keys = plainTextFormatKeys) const;

    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    WidgetFontSize fontSize() const noexcept { return fontSize_; }
    void setFontSize(WidgetFontSize size);
    WidgetFont font() const noexcept { return font_; }
    void setFont(WidgetFont font);
    bool bold() const noexcept { return bold_; }
    void setBold(bool bold);
    bool italic() const noexcept { return italic_; }
    void setItalic(bool italic);
    bool underline() const noexcept { return underline_; }
    void setUnderline(bool underline);

Q_SIGNALS:
    void textFormatChanged();

private:
    template <class T>
    void assign(T& field, const T& value);

    Widget* widget_ = nullptr;
    WidgetFontSize fontSize_;
    WidgetFont font_ = WidgetFont::menlo;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
};

// The text colour and the glow or fill behind the text.
class WidgetTextColorCommon : public QObject {
    Q_OBJECT
public:
    WidgetTextColorCommon() = default;
    static std::unique_ptr<WidgetTextColorCommon> copying(const WidgetTextColorCommon& other);
    static std::unique_ptr<WidgetTextColorCommon> decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;

    void setWidget(Widget* widget) noexcept { widget_ = widget; }
    const StoredColor& textColor() const noexcept { return textColor_; }
    void setTextColor(const StoredColor& color);
    WidgetBackground textBackgroundStyle() const noexcept { return style_; }
    void setTextBackgroundStyle(WidgetBackground style);
    const StoredColor& textBackgroundColor() const noexcept { return backgroundColor_; }
    void setTextBackgroundColor(const StoredColor& color);
    WidgetPlatformColors platformColors() const {
        return WidgetPlatformColors::make(textColor_, style_, backgroundColor_);
    }

Q_SIGNALS:
    void textColorChanged();

private:
    template <class T>
    void assign(T& field, const T& value);

    Widget* widget_ = nullptr;
    StoredColor textColor_{1, 1, 1, 1};
    WidgetBackground style_ = WidgetBackground::glow;
    StoredColor backgroundColor_{0, 0, 0, 1};
};

} // namespace kestrin
