#include "views/common/SelectableAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace kestrin::SelectableAccessible {

namespace {

constexpr const char* selectedProperty = "kestrinAccessibleSelected";
constexpr const char* valueProperty = "kestrinAccessibleValue";

// The widget's own description, with the selection added to its state.
class Interface : public QAccessibleWidget {
public:
    explicit Interface(QWidget* widget) : QAccessibleWidget(widget) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = widget()->property(selectedProperty).toBool();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* make(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(selectedProperty).isValid()) return nullptr;
    return new Interface(widget);
}

} // namespace

void setSelected(QWidget& widget, bool selected) {
    static const bool installed = [] {
        QAccessible::installFactory(make);
        return true;
    }();
    (void)installed;
    const QVariant before = widget.property(selectedProperty);
    widget.setProperty(selectedProperty, selected);
    if (before.isValid() && before.toBool() == selected) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(&widget, changed);
    QAccessible::updateAccessibility(&event);
}

void setValue(QWidget& widget, const QString& value) {
    // Read when asked: the widget has no value interface to announce changes through.
    widget.setProperty(valueProperty, value);
}

} // namespace kestrin::SelectableAccessible
