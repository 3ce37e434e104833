#pragma once

#include "foundation/LocalizedStringResource.h"

#include <vector>

namespace kestrin {

// Editor commands of the composition canvas; their keyboard shortcuts are
// looked up by position, so the order is part of the contract.
enum class CompositionZOrder { forward, front, backward, back };

enum class CompositionAlignment { leading, center, trailing, top, middle, bottom };

enum class CompositionDistribution { horizontally, vertically };

// Not listable: only compared.
enum class CompositionViewMode { edit, preview, combined };

const std::vector<CompositionZOrder>& allCompositionZOrders();
const std::vector<CompositionAlignment>& allCompositionAlignments();
const std::vector<CompositionDistribution>& allCompositionDistributions();

LocalizedStringResource title(CompositionZOrder order);
LocalizedStringResource buttonTitle(CompositionAlignment alignment);
LocalizedStringResource title(CompositionDistribution distribution);

} // namespace kestrin
