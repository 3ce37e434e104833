#include "foundation/AllocatorSettings.h"
#include "platform/ProcessMemory.h"

#include "support/CheckedBuild.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

// Through a pointer the compiler cannot see through: a block made and freed
// in one function would otherwise never reach the allocator.
void* (*volatile allocate)(std::size_t) = std::malloc;

// What a take's encoder does to the allocator, on a thread of its own as the
// encoder's are: a frame of megabytes freed, then blocks made and freed, and
// the take's end trims. By default the freed frame raises the thresholds, so
// that a later 2 MB block lands in the thread's heap and the heap's freed
// top stays resident after the trim; once settled, neither happens.
TEST(AllocatorSettings, AfterALargeBlockIsFreedLaterBlocksAreMappedAndNothingFreedStaysResident) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds bring their own allocator";
    settleAllocator();
    std::thread([] {
        void* frame = allocate(16 << 20);
        ASSERT_NE(frame, nullptr);
        std::memset(frame, 1, 16 << 20);
        std::free(frame);

        const std::size_t mappedBefore = mallinfo2().hblkhd;
        void* picture = allocate(2 << 20);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(mallinfo2().hblkhd, mappedBefore + (2 << 20)) << "a 2 MB block went into a heap";
        std::free(picture);

        const std::int64_t residentBefore = ProcessMemory::residentBytes().value();
        std::vector<void*> rows;
        for (int i = 0; i < 40; ++i) {
            rows.push_back(allocate(512 << 10));
            ASSERT_NE(rows.back(), nullptr);
            std::memset(rows.back(), 1, 512 << 10);
        }
        ASSERT_GE(ProcessMemory::residentBytes().value(), residentBefore + (16 << 20));
        for (void* row : rows) std::free(row);
        ::malloc_trim(0);
        EXPECT_LE(ProcessMemory::residentBytes().value(), residentBefore + (2 << 20)) << "freed blocks stayed resident";
    }).join();
}

} // namespace
} // namespace kestrin
