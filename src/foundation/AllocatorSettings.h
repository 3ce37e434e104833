#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrin {

class SerialQueue;

// The C library's allocator raises its threshold for giving a block a mapping
// of its own to the largest block freed so far (a frame of the encoder's,
// megabytes), and hands back a thread's heap top only above twice that. So
// after the first take, the blocks of the next take's encoder and its threads
// land in the heaps, and what they leave there stays resident: take after
// take the process grows. Fixed thresholds keep blocks of a megabyte and more
// mapped on their own and give the heaps' free tops back. Called once, first
// thing in main, before any other thread runs. It also keeps the process to
// small pages: a huge page an encoder asked for is resident whole.
void settleAllocator() noexcept;

// After a burst of work that made and freed many blocks on many threads (a
// flood of datagrams): the free pages inside every heap handed back to the
// system, once no such call has come for `quiet`, and once more a while
// later for what queues that fell behind free only then. A heap gives back
// only its free top by itself; what is freed below blocks still in use
// stays resident, so a flood's backlog would be held for as long as the
// program runs. Any thread; the give-back runs on the queue, at most one
// pending for the process.
void giveBackFreedMemoryWhenQuiet(const std::shared_ptr<SerialQueue>& queue,
                                  std::chrono::steady_clock::duration quiet = std::chrono::seconds(2));

// What a cache or scratch kept for the next drawing holds after a flood (the
// pictures of texts that came back, buffers sized for the largest one) is
// no use once the flood is over: `release` lets go of it, on `queue`, at
// each give-back above, and the heaps are trimmed once every release has
// run. Registered for as long as the returned handle lives; `release` holds
// what it releases weakly, as it may run after the owner let go of the
// handle.
[[nodiscard]] std::shared_ptr<void> releaseWhenQuiet(const std::shared_ptr<SerialQueue>& queue,
                                                     std::function<void()> release);

} // namespace kestrin
