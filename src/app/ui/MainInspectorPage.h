#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kestrin {

// A window's horizontal size class; an absent one counts as not compact.
enum class HorizontalSizeClass {
    compact,
    regular,
};

// The pages of the main window's inspector, in declaration order. The page
// views themselves live with the views; this is what the shell knows of them.
enum class MainInspectorPage {
    adjustments,
    widgets,
    events,
};

namespace MainInspectorPages {

inline constexpr std::array<MainInspectorPage, 3> allCases{
    MainInspectorPage::adjustments,
    MainInspectorPage::widgets,
    MainInspectorPage::events,
};

// The key of the page's help tip.
const char* helpKey(MainInspectorPage page);
// The localised help tip.
QString help(MainInspectorPage page);
// Whether the inspector offers the page for a window of that size class.
bool isOffered(MainInspectorPage page, std::optional<HorizontalSizeClass> sizeClass);

} // namespace MainInspectorPages

} // namespace kestrin
