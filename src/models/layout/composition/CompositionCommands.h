#pragma once

namespace kestrin {

// Editor commands of the composition canvas; their keyboard shortcuts are
// looked up by position, so the order is part of the contract.
enum class CompositionZOrder { forward, front, backward, back };

enum class CompositionAlignment { leading, center, trailing, top, middle, bottom };

enum class CompositionDistribution { horizontally, vertically };

} // namespace kestrin
