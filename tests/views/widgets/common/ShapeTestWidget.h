// A widget kind of the tests' own with one value of each row kind of the
// widget editor shape.
#pragma once

#include "models/layout/LayoutTestSupport.h"
#include "models/layout/widgets/WidgetKindDescription.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kestrin::test {

// The test kind's text widget with values of every row kind. Each setter
// counts its calls, equal values included, so a write-back shows.
class ShapeWidget : public QObject, public TestTextWidget {
    Q_OBJECT
public:
    enum class Style { plain = 1, numbered = 2, custom = 9999 };
    enum class Order { recentFirst = 0, recentLast = 1 };

    using TestTextWidget::TestTextWidget;
    static std::shared_ptr<ShapeWidget> make() {
        const QUuid id = QUuid::createUuid();
        return std::make_shared<ShapeWidget>(
            std::make_unique<WidgetCommon>(id, testKind, QStringLiteral("Shape"), true, true),
            std::make_unique<WidgetPlacement>(id, std::nullopt, QSizeF(480, 240)),
            std::make_unique<WidgetAlignableCommon>(WidgetAlignment::topLeading, WidgetWrapping::overflow),
            std::make_unique<WidgetConnectionCommon>(WidgetConnectionCommon::unassignedConnectionId()),
            std::make_unique<WidgetCustomStyleCommon>(
                testComponents(), WidgetCustomComponentWrapper::wrapAll(testComponents(), {1, 104, 2})),
            std::make_unique<WidgetTextFormatCommon>(), std::make_unique<WidgetTextColorCommon>(), QString());
    }

    static const std::vector<Style>& allStyles() {
        static const std::vector<Style> all{Style::plain, Style::numbered, Style::custom};
        return all;
    }
    static QString subtitle(Style style) {
        switch (style) {
        case Style::plain: return QStringLiteral("Plain");
        case Style::numbered: return QStringLiteral("Numbered");
        case Style::custom: return QStringLiteral("Custom");
        }
        return {};
    }
    static const WidgetKindDescription& description() {
        static const WidgetKindDescription d = [] {
            WidgetKindDescription made;
            made.editor = "ShapeWidgetEditor";
            made.formFields = {
                widgetFormField<ShapeWidget, bool>("showIcon", fieldforms::toggle("WIDGET_QLAB_CUE_ICON_LABEL"),
                                                   "shapeShowIcon", &ShapeWidget::showIcon, &ShapeWidget::setShowIcon,
                                                   &ShapeWidget::showIconChanged),
                widgetFormField<ShapeWidget, std::int64_t>(
                    "maxCues", fieldforms::stepper("WIDGET_QLAB_MAX_CUES_LABEL", "WIDGET_QLAB_MAX_CUES_PLACEHOLDER", 1, 10),
                    "shapeMaxCues", &ShapeWidget::maxCues, &ShapeWidget::setMaxCues, &ShapeWidget::maxCuesChanged),
                widgetFormField<ShapeWidget, Order>(
                    "order",
                    fieldforms::choice("WIDGET_QLAB_CUE_SORT_LABEL",
                                       [] {
                                           return std::vector<FieldChoice>{{0, QStringLiteral("Recent first")},
                                                                           {1, QStringLiteral("Recent last")}};
                                       }),
                    "shapeOrder", &ShapeWidget::order, &ShapeWidget::setOrder, &ShapeWidget::orderChanged),
            };
            made.colorFields = {
                widgetColorField<ShapeWidget>("WIDGET_QLAB_ICON_COLOR_LABEL", "shapeIconColor", &ShapeWidget::iconColor,
                                              &ShapeWidget::setIconColor, &ShapeWidget::iconColorChanged),
                widgetColorField<ShapeWidget>("WIDGET_QLAB_ODD_BACKGROUND_COLOR_LABEL", "shapeRowColor",
                                              &ShapeWidget::rowColor, &ShapeWidget::setRowColor,
                                              &ShapeWidget::rowColorChanged),
            };
            return made;
        }();
        return d;
    }

    Style style() const { return style_; }
    void setStyle(Style style) { set(style_, style, &ShapeWidget::styleChanged); }
    QString customLabel() const override { return label_; }
    void setCustomLabel(const QString& label) { set(label_, label, &ShapeWidget::customLabelChanged); }
    bool showIcon() const { return showIcon_; }
    void setShowIcon(bool on) { set(showIcon_, on, &ShapeWidget::showIconChanged); }
    std::int64_t maxCues() const { return maxCues_; }
    void setMaxCues(std::int64_t count) { set(maxCues_, count, &ShapeWidget::maxCuesChanged); }
    Order order() const { return order_; }
    void setOrder(Order order) { set(order_, order, &ShapeWidget::orderChanged); }
    StoredColor iconColor() const { return iconColor_; }
    void setIconColor(const StoredColor& color) { set(iconColor_, color, &ShapeWidget::iconColorChanged); }
    StoredColor rowColor() const { return rowColor_; }
    void setRowColor(const StoredColor& color) { set(rowColor_, color, &ShapeWidget::rowColorChanged); }

    int writes = 0;

Q_SIGNALS:
    void styleChanged();
    void customLabelChanged();
    void showIconChanged();
    void maxCuesChanged();
    void orderChanged();
    void iconColorChanged();
    void rowColorChanged();

private:
    template <class T>
    void set(T& stored, const T& value, void (ShapeWidget::*changed)()) {
        ++writes;
        if (stored == value) return;
        stored = value;
        Q_EMIT(this->*changed)();
    }

    Style style_ = Style::plain;
    QString label_;
    bool showIcon_ = true;
    std::int64_t maxCues_ = 5;
    Order order_ = Order::recentFirst;
    StoredColor iconColor_{1, 1, 1, 1};
    StoredColor rowColor_{0, 0, 0, 0.5};
};

} // namespace kestrin::test
