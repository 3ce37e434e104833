#pragma once

#include "models/layout/widgets/ShowInfoWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/widgets/common/WidgetConfigurationSection.h"

namespace kestrin {

// The editor of the selected show name and number widgets: the style picker
// (the name alone, or the name and number); no custom style or label. Main
// thread.
class ShowInfoWidgetEditor : public WidgetConfigurationSection {
    Q_OBJECT
public:
    explicit ShowInfoWidgetEditor(WidgetEditorProxy<ShowInfoWidget> proxy, QWidget* parent = nullptr);
    const WidgetEditorProxy<ShowInfoWidget>& proxy() const { return proxy_; }

private:
    WidgetEditorProxy<ShowInfoWidget> proxy_;
};

} // namespace kestrin
