#include "foundation/AllocatorSettings.h"

#include <malloc.h>
#include <sys/prctl.h>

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
    // x264 asks for huge pages for its frames and tables, and a huge page is
    // resident whole however little of it is written: 15 MB of a 1080p take
    // and 36 MB of a 2160p one were never touched. The encoder's CPU is the
    // same with small pages (what it gains in the TLB it loses clearing 2 MB
    // at each first touch).
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
}

} // namespace kestrin
