#include "foundation/AllocatorSettings.h"
#include "foundation/SerialQueue.h"
#include "platform/ProcessMemory.h"

#include "support/CheckedBuild.h"
#include "support/FreedBacklog.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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

// A flood's freed backlog stays resident until the give-back, which waits
// for the calls to stop coming, then hands the pages back on its queue.
TEST(AllocatorSettings, AFloodsFreedBlocksGoBackOnceTheCallsStop) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds bring their own allocator";
    settleAllocator();
    using namespace std::chrono_literals;
    const auto queue = SerialQueue::make("test.allocator.giveBack");
    const auto resident = [] { return ProcessMemory::residentBytes().value(); };
    const std::int64_t before = resident();
    const test::FreedBacklog backlog(48 << 20);
    ASSERT_GE(resident(), before + (40 << 20)) << "the freed blocks were given back without asking";
    // Asked again and again, as each socket of a flood does: nothing yet.
    const auto quiet = 300ms;
    for (int i = 0; i < 10; ++i) {
        giveBackFreedMemoryWhenQuiet(queue, quiet);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(resident(), before + (40 << 20)) << "given back while the calls still came";
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (resident() > before + (8 << 20) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_LE(resident(), before + (8 << 20)) << "the freed blocks stayed resident";
}

// A cache that holds what a flood left (blocks written on its own queue,
// each below a small block still in use, so that only a trim returns their
// pages): let go on its queue once the calls stop, never while they come,
// and the heaps trimmed after it.
TEST(AllocatorSettings, ACachesReleaseRunsOnItsQueueOnceTheCallsStopAndItsMemoryGoesBack) {
    if (test::checkedBuild) GTEST_SKIP() << "the checked builds bring their own allocator";
    settleAllocator();
    using namespace std::chrono_literals;
    const auto socketQueue = SerialQueue::make("test.allocator.socket");
    const auto cacheQueue = SerialQueue::make("test.allocator.cache", SerialQueue::Kind::ownThread);
    const auto resident = [] { return ProcessMemory::residentBytes().value(); };
    struct Cache {
        std::vector<void*> blocks;
        std::vector<void*> pinned;
        std::atomic<int> releases{0};
        std::atomic<bool> onItsQueue{true};
    };
    const auto cache = std::make_shared<Cache>();
    const std::int64_t before = resident();
    cacheQueue->sync([&] {
        for (int i = 0; i < 1536; ++i) {
            cache->blocks.push_back(allocate(32 << 10));
            std::memset(cache->blocks.back(), 1, 32 << 10);
            cache->pinned.push_back(allocate(64));
        }
    });
    ASSERT_GE(resident(), before + (40 << 20));
    auto handle = releaseWhenQuiet(cacheQueue, [weak = std::weak_ptr<Cache>(cache), cacheQueue] {
        const auto cache = weak.lock();
        if (!cache) return;
        cache->onItsQueue = cache->onItsQueue && cacheQueue->isCurrent();
        for (void* block : cache->blocks) std::free(block);
        cache->blocks.clear();
        ++cache->releases;
    });
    const auto quiet = 300ms;
    for (int i = 0; i < 10; ++i) {
        giveBackFreedMemoryWhenQuiet(socketQueue, quiet);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(cache->releases, 0) << "released while the calls still came";
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while ((cache->releases == 0 || resident() > before + (8 << 20)) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(cache->releases, 1);
    EXPECT_TRUE(cache->onItsQueue);
    EXPECT_LE(resident(), before + (8 << 20)) << "what the cache let go of stayed resident";
    handle.reset();
    cacheQueue->sync([&] {
        for (void* block : cache->pinned) std::free(block);
    });
}

// What x264 does with its frames: a block asked for as huge pages, of which
// little is written. Once settled, only the pages written are resident.
TEST(AllocatorSettings, ABlockAskedForAsHugePagesIsResidentOnlyWhereWritten) {
    std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string mode((std::istreambuf_iterator<char>(modes)), std::istreambuf_iterator<char>());
    if (mode.empty() || mode.find("[never]") != std::string::npos) GTEST_SKIP() << "the system has no huge pages";
    settleAllocator();
    constexpr std::size_t huge = 2 << 20;
    void* mapped = ::mmap(nullptr, 4 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* block = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(mapped) + huge - 1) & ~(huge - 1));
    ASSERT_EQ(::madvise(block, 2 * huge, MADV_HUGEPAGE), 0);
    const std::int64_t before = ProcessMemory::residentBytes().value();
    block[0] = 1;
    block[huge] = 1;
    const std::int64_t grown = ProcessMemory::residentBytes().value() - before;
    ::munmap(mapped, 4 * huge);
    EXPECT_LT(grown, 1 << 20) << "two written bytes made " << grown << " bytes resident";
}

} // namespace
} // namespace kestrin
