#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The four flags of the main window's layout that survive a restart, in the
// form of the navigation-state file: one compact JSON object of four Booleans.
struct NavigationState {
    bool isMainViewInspectorPresented = false;
    bool isMainViewSidebarAudioSectionExpanded = false;
    bool isMainViewSidebarConnectionsSectionExpanded = true;
    bool isMainViewSidebarActionsConnectionsSectionExpanded = true;

    friend bool operator==(const NavigationState&, const NavigationState&) = default;

    std::string encode() const;
    // All four members, each true or false, in any order; others are ignored.
    // Throws StoredValueError (or a parse error) with a description otherwise.
    static NavigationState decode(std::string_view text);
};

} // namespace kestrin
