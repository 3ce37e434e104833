#include "views/widgets/common/WidgetInspector.h"

#include "models/layout/widgets/Widget.h"
#include "views/forms/FormRow.h"
#include "views/forms/FormStyle.h"
#include "views/common/ConnectionStatusStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin {

void reportWidgetEdits(const WidgetSelection& widgets) {
    for (const auto& widget : widgets) {
        if (!widget) continue;
        // The pending report would only repeat this one.
        widget->interactionDebouncer().cancel();
        widget->notifyChange();
    }
}


} // namespace kestrin
