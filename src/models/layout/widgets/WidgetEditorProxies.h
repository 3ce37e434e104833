#pragma once

#include "models/layout/widgets/Widget.h"
#include "models/network/ConnectionKind.h"

#include <QObject>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

using WidgetSelection = std::vector<std::shared_ptr<Widget>>;

// One kind's selected widgets, for that kind's own editor.
template <class W>
struct WidgetEditorProxy {
    std::vector<std::shared_ptr<W>> sources;
};

// Reads and writes one widget's colours; every write is announced as a
// change of this source.
class WidgetTextColorSource : public QObject {
    Q_OBJECT
public:
    explicit WidgetTextColorSource(std::shared_ptr<Widget> widget) : widget_(std::move(widget)) {}
    const QUuid& id() const noexcept { return id_; }
    Widget& widget() const noexcept { return *widget_; }
    const WidgetTextColorCommon& textColor() const { return *widget_->textColor(); }
    void setTextColor(const StoredColor& color);
    void setTextBackgroundStyle(WidgetBackground style);
    void setTextBackgroundColor(const StoredColor& color);

Q_SIGNALS:
    void textColorChanged();

private:
    const QUuid id_ = QUuid::createUuid();
    std::shared_ptr<Widget> widget_;
};

class WidgetTextFormatSource : public QObject {
    Q_OBJECT
public:
    explicit WidgetTextFormatSource(std::shared_ptr<Widget> widget) : widget_(std::move(widget)) {}
    const QUuid& id() const noexcept { return id_; }
    const WidgetTextFormatCommon& textFormat() const { return *widget_->textFormat(); }
    // Brought into 5...400 points first.
    void setFontSize(WidgetFontSize size);
    void setFont(WidgetFont font);
    void setBold(bool bold);
    void setItalic(bool italic);
    void setUnderline(bool underline);

Q_SIGNALS:
    void textFormatChanged();

private:
    const QUuid id_ = QUuid::createUuid();
    std::shared_ptr<Widget> widget_;
};

// Sources are present only when every selected widget has the capability.
class WidgetColorProxy {
public:
    explicit WidgetColorProxy(WidgetSelection widgets);
    const WidgetSelection& widgets() const noexcept { return widgets_; }
    const std::optional<std::vector<std::shared_ptr<WidgetTextColorSource>>>& colorSources() const noexcept {
        return colorSources_;
    }

private:
    WidgetSelection widgets_;
    std::optional<std::vector<std::shared_ptr<WidgetTextColorSource>>> colorSources_;
};

class WidgetFormatProxy {
public:
    explicit WidgetFormatProxy(WidgetSelection widgets);
    const WidgetSelection& widgets() const noexcept { return widgets_; }
    const std::optional<std::vector<std::shared_ptr<WidgetTextFormatSource>>>& decorationSources() const noexcept {
        return decorationSources_;
    }
    const std::optional<std::vector<WidgetAlignableCommon*>>& alignableSources() const noexcept {
        return alignableSources_;
    }

private:
    WidgetSelection widgets_;
    std::optional<std::vector<std::shared_ptr<WidgetTextFormatSource>>> decorationSources_;
    std::optional<std::vector<WidgetAlignableCommon*>> alignableSources_;
};

class WidgetGeneralProxy {
public:
    explicit WidgetGeneralProxy(WidgetSelection widgets);
    const WidgetSelection& widgets() const noexcept { return widgets_; }
    const std::vector<WidgetCommon*>& commonSources() const noexcept { return commonSources_; }
    // Present when every widget reads the same connection kind.
    const std::optional<std::vector<WidgetConnectionCommon*>>& connectionSources() const noexcept {
        return connectionSources_;
    }
    std::optional<ConnectionKind> connectionKind() const noexcept { return connectionKind_; }
    // The one kind's title, or the mixed placeholder.
    QString kindTitle() const;
    bool allHaveConnection() const;

private:
    WidgetSelection widgets_;
    std::vector<WidgetCommon*> commonSources_;
    std::optional<std::vector<WidgetConnectionCommon*>> connectionSources_;
    std::optional<ConnectionKind> connectionKind_;
};

// Moves and resizes every selected widget by steps or typed values.
class WidgetPlacementProxy {
public:
    explicit WidgetPlacementProxy(WidgetSelection widgets) : widgets_(std::move(widgets)) {}
    const WidgetSelection& widgets() const noexcept { return widgets_; }

    bool canMoveX(double step) const;
    bool canMoveY(double step) const;
    void moveX(double step);
    void moveY(double step);
    bool canChangeWidth(double step, bool keepingAspectRatio) const;
    bool canChangeHeight(double step, bool keepingAspectRatio) const;
    void changeWidth(double step, bool keepingAspectRatio);
    void changeHeight(double step, bool keepingAspectRatio);
    // Whether at least one widget was placed or resized.
    bool setX(const QString& text);
    bool setY(const QString& text);
    bool setWidth(const QString& text, bool keepingAspectRatio);
    bool setHeight(const QString& text, bool keepingAspectRatio);

private:
    WidgetSelection widgets_;
};

} // namespace kestrin
