#include "foundation/AllocatorSettings.h"

#include "foundation/SerialQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <malloc.h>
#include <sys/prctl.h>

namespace kestrin {

namespace {
// Above the small blocks a frame's work allocates and frees (packets, rows,
// the preview's planes), below the pictures and the encoder's frames.
constexpr int mappedBlockBytes = 1 << 20;
constexpr int trimmedTopBytes = 1 << 20;

using Clock = std::chrono::steady_clock;
// The second give-back, after the first.
constexpr Clock::duration laterGiveBack = std::chrono::seconds(10);

std::atomic<Clock::rep> lastAsked{0};
std::atomic<bool> pending{false};

// Held by the pending work item: whether it runs or its queue drops it, the
// next call can arm another once it is gone.
struct Pending {
    ~Pending() { pending.store(false); }
};

struct Release {
    std::weak_ptr<SerialQueue> queue;
    std::function<void()> release;
};

std::mutex releasesMutex;
std::vector<std::weak_ptr<Release>> releases;

// Held by each release posted for one give-back: the heaps are trimmed
// where the last of them lets go, once they have all freed what they held.
struct TrimWhenReleased {
    ~TrimWhenReleased() { ::malloc_trim(0); }
};

void releaseAndTrim() {
    std::vector<std::shared_ptr<Release>> live;
    {
        std::lock_guard lock(releasesMutex);
        std::erase_if(releases, [](const std::weak_ptr<Release>& release) { return release.expired(); });
        for (const auto& weak : releases)
            if (auto release = weak.lock()) live.push_back(std::move(release));
    }
    auto trim = std::make_shared<TrimWhenReleased>();
    for (auto& release : live) {
        const auto queue = release->queue.lock();
        if (!queue) continue;
        queue->async([weak = std::weak_ptr<Release>(release), trim] {
            if (const auto release = weak.lock()) release->release();
        });
    }
}

void armGiveBack(const std::shared_ptr<SerialQueue>& queue, Clock::duration quiet, Clock::duration delay,
                 bool first, std::shared_ptr<Pending> token) {
    queue->asyncAfter(delay, [weak = std::weak_ptr<SerialQueue>(queue), quiet, first, token = std::move(token)] {
        const auto since = Clock::now() - Clock::time_point(Clock::duration(lastAsked.load()));
        const auto queue = weak.lock();
        if (!queue) return;
        // Still busy: waits for the quiet after the last call, and gives
        // back twice after it.
        if (since < quiet) {
            armGiveBack(queue, quiet, quiet - since, true, token);
            return;
        }
        releaseAndTrim();
        if (first) armGiveBack(queue, quiet, laterGiveBack, false, token);
    });
}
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

void giveBackFreedMemoryWhenQuiet(const std::shared_ptr<SerialQueue>& queue, Clock::duration quiet) {
    if (!queue) return;
    lastAsked.store(Clock::now().time_since_epoch().count());
    if (pending.exchange(true)) return;
    armGiveBack(queue, quiet, quiet, true, std::make_shared<Pending>());
}

std::shared_ptr<void> releaseWhenQuiet(const std::shared_ptr<SerialQueue>& queue, std::function<void()> release) {
    auto entry = std::make_shared<Release>(Release{queue, std::move(release)});
    std::lock_guard lock(releasesMutex);
    std::erase_if(releases, [](const std::weak_ptr<Release>& release) { return release.expired(); });
    releases.push_back(entry);
    return entry;
}

} // namespace kestrin
