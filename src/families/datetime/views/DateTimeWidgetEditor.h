#pragma once

#include "families/datetime/widgets/DateTimeWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected date/time widgets: the style picker and, while
// every widget has the custom style, the custom style; no custom label.
// Main thread.
class DateTimeWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit DateTimeWidgetEditor(WidgetEditorProxy<DateTimeWidget> proxy, QWidget* parent = nullptr);
    const WidgetEditorProxy<DateTimeWidget>& proxy() const { return proxy_; }

private:
    WidgetEditorProxy<DateTimeWidget> proxy_;
};

} // namespace kestrin
