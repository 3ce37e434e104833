#pragma once

#include "models/network/automation/WidgetAutoPointHandler.h"

namespace kestrin {

// The PSN widgets' handlers, as a PosiStageNet input feeds them.
class WidgetPSNHandler : public WidgetAutoPointHandler {};

} // namespace kestrin
