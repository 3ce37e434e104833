#include "app/ui/MainInspectorPage.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin::MainInspectorPages {

const char* helpKey(MainInspectorPage page) {
    switch (page) {
    case MainInspectorPage::adjustments:
        return "COMMON_INSPECTOR_MAIN_ADJUSTMENTS_HELP";
    case MainInspectorPage::widgets:
        return "COMMON_INSPECTOR_MAIN_WIDGETS_HELP";
    case MainInspectorPage::events:
        return "COMMON_INSPECTOR_MAIN_EVENTS_HELP";
    }
    return "";
}

QString help(MainInspectorPage page) {
    return LocalizedStringResource::plain(helpKey(page)).resolved();
}

bool isOffered(MainInspectorPage page, std::optional<HorizontalSizeClass> sizeClass) {
    switch (page) {
    case MainInspectorPage::widgets:
        return sizeClass != HorizontalSizeClass::compact;
    case MainInspectorPage::adjustments:
    case MainInspectorPage::events:
        return true;
    }
    return true;
}

} // namespace kestrin::MainInspectorPages
