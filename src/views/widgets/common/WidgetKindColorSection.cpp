#include "views/widgets/common/WidgetKindColorSection.h"

#include "foundation/LocalizedStrings.h"
#include "views/forms/MultiColorPicker.h"
#include "views/forms/WidgetForm.h"

#include <QTimer>

namespace kestrin {

namespace {
MultiBinding<StoredColor> bindColor(const WidgetSelection& widgets, const WidgetColorField& field) {
    std::vector<MultiBinding<StoredColor>::Source> sources;
    for (const auto& widget : widgets) {
        std::weak_ptr<Widget> weak = widget;
        sources.push_back({[weak, value = field.value]() -> std::optional<StoredColor> {
                               const auto locked = weak.lock();
                               return locked ? value(*locked) : std::nullopt;
                           },
                           [weak, edit = field.edit](const StoredColor& color) {
                               if (const auto locked = weak.lock()) edit(*locked, color);
                           }});
    }
    return MultiBinding<StoredColor>(std::move(sources));
}
} // namespace

WidgetKindColorSection::WidgetKindColorSection(WidgetSelection widgets, std::vector<WidgetColorField> fields,
                                               QWidget* parent)
    : WidgetInspectorSection(AppSymbol::widgetColor, localized("WIDGET_COMMON_COLOR_SECTION_TITLE"), parent),
      widgets_(std::move(widgets)) {
    setObjectName(QStringLiteral("widgetKindColorSection"));
    for (const auto& field : fields) {
        const QString label = field.labelKey ? localized(field.labelKey) : QString();
        auto* row = new MultiColorFieldRow(label, bindColor(widgets_, field));
        if (field.controlName) row->picker()->setObjectName(QString::fromLatin1(field.controlName));
        form()->addRow(row);
        rows_.push_back(row);
        for (const auto& widget : widgets_) {
            if (widget && field.follow) field.follow(*widget, this, [this] { scheduleRefresh(); });
        }
    }
    refresh();
}

void WidgetKindColorSection::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

void WidgetKindColorSection::refresh() {
    for (auto* row : rows_) row->refresh();
}

} // namespace kestrin
