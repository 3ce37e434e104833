#include "foundation/AllocatorSettings.h"

#include <malloc.h>

namespace kestrin {

namespace {
// Above the small blocks a frame's work allocates and frees (packets, rows,
// the preview's planes), below the pictures and the encoder's frames.
constexpr int mappedBlockBytes = 1 << 20;
constexpr int trimmedTopBytes = 1 << 20;
} // namespace

void settleAllocator() noexcept {
    ::mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
    ::mallopt(M_TRIM_THRESHOLD, trimmedTopBytes);
}

} // namespace kestrin
