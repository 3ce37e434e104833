#pragma once

#include "models/network/sacn/SACNMerger.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

namespace kestrin::sacn {

// The last levels one thread wrote, read whole by any other without a lock:
// a count, odd while a write is under way, tells a reader that saw it move
// to copy again. The writer never waits, so a universe's datagram costs no
// locked instruction on a line that has gone cold since its last frame.
class SACNLevelsSnapshot {
public:
    // One writer at a time.
    void store(const Levels& levels) noexcept {
        const auto count = count_.load(std::memory_order_relaxed);
        count_.store(count + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t word = 0;
            std::memcpy(&word, levels.data() + i * sizeof word, sizeof word);
            words_[i].store(word, std::memory_order_relaxed);
        }
        count_.store(count + 2, std::memory_order_release);
    }

    // By the writer only, which no write can race: whether these are the levels held.
    bool holds(const Levels& levels) const noexcept {
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t word = 0;
            std::memcpy(&word, levels.data() + i * sizeof word, sizeof word);
            if (words_[i].load(std::memory_order_relaxed) != word) return false;
        }
        return true;
    }

    Levels load() const noexcept {
        Levels out{};
        for (;;) {
            const auto before = count_.load(std::memory_order_acquire);
            if (before & 1) {
                std::this_thread::yield();
                continue;
            }
            for (std::size_t i = 0; i < words; ++i) {
                const std::uint64_t word = words_[i].load(std::memory_order_relaxed);
                std::memcpy(out.data() + i * sizeof word, &word, sizeof word);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if (count_.load(std::memory_order_relaxed) == before) return out;
        }
    }

private:
    static constexpr std::size_t words = sizeof(Levels) / sizeof(std::uint64_t);
    std::atomic<std::uint64_t> count_{0};
    std::array<std::atomic<std::uint64_t>, words> words_{};
};

} // namespace kestrin::sacn
