#pragma once

namespace kestrin {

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

} // namespace kestrin
