#pragma once

#include "foundation/Log.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kestrin {
enum class ConnectionKind : int;
}

// The settings area's fixed log messages: the show document ("[File] ",
// "[Settings] ") and the launch record ("[System] ").
namespace kestrin::Log {

// ---- The show document ----
void portableSettingsCreated(std::string_view reason);
void portableSettingsVersionWriteFailed(std::string_view error);
void portableSettingsWriteFailed(std::string_view error);
void settingsFileOpenFailed(std::optional<std::string_view> fileName, std::string_view error);
void settingsFileNewFailed(std::string_view error);
void navigationStateSaveFailed(std::string_view error);
void navigationStateRestoreFailed(std::string_view error);
// Objects of the document whose ids its order list ("connections",
// "actionsConnection") does not name, and so were not read.

// ---- Launch record ----
// The launch message to both logs, the computer, the program's path, the show
// name and one count per connection kind.
void settingsLoaded(std::string_view showName, const std::vector<ConnectionKind>& connectionKinds);

} // namespace kestrin::Log
