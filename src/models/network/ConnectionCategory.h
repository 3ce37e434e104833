#pragma once

#include "foundation/LocalizedStringResource.h"

#include <vector>

namespace kestrin {

enum class ConnectionKind : int;

// The groups of the add-connection menu, in menu order.
enum class ConnectionCategory { lighting, sound, automation, video, position, showControl };

const std::vector<ConnectionCategory>& allConnectionCategories();
LocalizedStringResource title(ConnectionCategory category);
// The kinds of the category, in menu order.
const std::vector<ConnectionKind>& kinds(ConnectionCategory category);

} // namespace kestrin
