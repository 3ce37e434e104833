#include "app/ui/NavigationState.h"

#include "foundation/StoredFile.h"
#include "foundation/StoredJson.h"

namespace kestrin {

namespace {
constexpr const char* inspectorKey = "isMainViewInspectorPresented";
constexpr const char* audioKey = "isMainViewSidebarAudioSectionExpanded";
constexpr const char* connectionsKey = "isMainViewSidebarConnectionsSectionExpanded";
constexpr const char* actionsKey = "isMainViewSidebarActionsConnectionsSectionExpanded";

bool flag(const stored::Json& object, const char* key) {
    return stored::toBool(stored::require(object, key), key);
}
} // namespace

std::string NavigationState::encode() const {
    stored::Json object = stored::Json::object();
    object[inspectorKey] = isMainViewInspectorPresented;
    object[audioKey] = isMainViewSidebarAudioSectionExpanded;
    object[connectionsKey] = isMainViewSidebarConnectionsSectionExpanded;
    object[actionsKey] = isMainViewSidebarActionsConnectionsSectionExpanded;
    return object.dump();
}

NavigationState NavigationState::decode(std::string_view text) {
    // Four flags need no depth.
    const stored::Json object = storedfile::parseJson(text, {.maxBytes = 64 * 1024, .maxDepth = 8});
    stored::toObject(object, "navigation state");
    NavigationState state;
    state.isMainViewInspectorPresented = flag(object, inspectorKey);
    state.isMainViewSidebarAudioSectionExpanded = flag(object, audioKey);
    state.isMainViewSidebarConnectionsSectionExpanded = flag(object, connectionsKey);
    state.isMainViewSidebarActionsConnectionsSectionExpanded = flag(object, actionsKey);
    return state;
}

} // namespace kestrin
