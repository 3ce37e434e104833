#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace kestrin::test {

// What a flood's backlog leaves in a thread's heap: blocks of 32 KB made,
// written and freed, each below a small one still in use, so that no free
// top reaches the heap's own trim. The small blocks are freed with the
// returned holder.
class FreedBacklog {
public:
    explicit FreedBacklog(std::size_t bytes) {
        std::thread([this, bytes] {
            std::vector<void*> backlog;
            for (std::size_t made = 0; made < bytes; made += blockBytes) {
                backlog.push_back(allocate(blockBytes));
                std::memset(backlog.back(), 1, blockBytes);
                kept_.push_back(allocate(64));
            }
            for (void* block : backlog) std::free(block);
        }).join();
    }
    ~FreedBacklog() {
        for (void* block : kept_) std::free(block);
    }
    FreedBacklog(const FreedBacklog&) = delete;
    FreedBacklog& operator=(const FreedBacklog&) = delete;

private:
    static constexpr std::size_t blockBytes = 32 << 10;
    // Through a pointer the compiler cannot see through: a block made and
    // freed in one function would otherwise never reach the allocator.
    static inline void* (*volatile allocate)(std::size_t) = std::malloc;
    std::vector<void*> kept_;
};

} // namespace kestrin::test
