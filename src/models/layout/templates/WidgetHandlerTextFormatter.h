#pragma once

#include "models/layout/templates/WidgetTextTemplate.h"

#include <QString>

#include <optional>

namespace kestrin {

// What a text widget handler keeps of its widget's template: the template
// compiled once per change of its text (reconfigurations that leave the text
// alone keep the compiled form), and the custom label. Widget handler queue.
class WidgetHandlerTextFormatter {
public:
    explicit WidgetHandlerTextFormatter(WidgetTemplateTokens tokens) : tokens_(tokens) {}

    void setFormatterText(const QString& text) {
        if (compiled_ && compiled_->text() == text) return;
        compiled_ = WidgetTextTemplate(text, tokens_);
    }
    void setFormatterCustomLabel(QString label) { customLabel_ = std::move(label); }

    const QString& formatterText() const { return compiled_ ? compiled_->text() : empty(); }
    const QString& formatterCustomLabel() const noexcept { return customLabel_; }
    const WidgetTextTemplate& compiled() const {
        static const WidgetTextTemplate none;
        return compiled_ ? *compiled_ : none;
    }

    // The text to show for a fill: an empty result shows as one space, so the
    // widget keeps its box.
    static QString shown(QString filled) { return filled.isEmpty() ? QStringLiteral(" ") : filled; }

private:
    static const QString& empty() {
        static const QString e;
        return e;
    }
    WidgetTemplateTokens tokens_;
    std::optional<WidgetTextTemplate> compiled_;
    QString customLabel_;
};

} // namespace kestrin
