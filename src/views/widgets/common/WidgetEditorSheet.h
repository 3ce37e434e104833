#pragma once

#include "models/layout/widgets/WidgetCustomComponent.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "models/layout/widgets/WidgetTextFormat.h"

#include <QPointF>
#include <QSizeF>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrin {

// The narrowest panel a widget editor is shown in: the main window's
// inspector column at its least.
inline constexpr int widgetEditorPanelWidth = 260;

// What the families' widget-editor gallery screens share: a column as wide as
// the inspector holding one kind's editor over fixture widgets, keeping the
// widgets alive. The gallery draws it at that width however wide the editor
// asks to be, so an editor wider than its panel shows as clipped.
template <class W>
class WidgetEditorSheet : public QWidget {
public:
    WidgetEditorSheet(std::vector<std::shared_ptr<W>> widgets, QWidget* editor) : widgets_(std::move(widgets)) {
        setProperty("kestrinPanelWidth", widgetEditorPanelWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(editor);
        layout->addStretch(1);
    }
    QSize sizeHint() const override {
        const int height = hasHeightForWidth() ? heightForWidth(widgetEditorPanelWidth) : QWidget::sizeHint().height();
        return {widgetEditorPanelWidth, std::max(height, QWidget::sizeHint().height())};
    }

private:
    std::vector<std::shared_ptr<W>> widgets_;
};

// The sheet of Editor over these widgets.
template <class Editor, class W>
std::unique_ptr<QWidget> widgetEditorSheet(std::vector<std::shared_ptr<W>> widgets) {
    auto* editor = new Editor(WidgetEditorProxy<W>{widgets});
    return std::make_unique<WidgetEditorSheet<W>>(std::move(widgets), editor);
}

// A fixture widget of class W, enabled and visible at a fixed place.
template <class W>
std::shared_ptr<W> sheetWidget() {
    return W::make(true, QPointF(40, 40), QSizeF(480, 120), WidgetAlignment::center, true);
}

// Gives every widget the custom style made of these pieces of the family.
template <class W>
void setCustomPieces(const std::vector<std::shared_ptr<W>>& widgets, const WidgetComponentFamily& family,
                     const std::vector<std::int64_t>& pieces) {
    for (const auto& widget : widgets) {
        // A kind without styles has only its custom pieces.
        if constexpr (requires { W::allStyles(); }) widget->setStyle(W::Style::custom);
        widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, pieces));
    }
}

} // namespace kestrin
