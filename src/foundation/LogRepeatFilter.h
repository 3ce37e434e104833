#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Keeps a failure that any peer can repeat at line rate from filling the
// log: the first failure of one kind from one source is logged in full, the
// repeats are counted and summarised at most once per interval ("N more …
// from …"). A source quiet for a whole interval is logged in full again.
// Sources beyond maximumSources share one entry, so a sender that forges its
// addresses cannot grow the table either.
//
// Threads: none of its own; the owner keeps it on its queue.
class LogRepeatFilter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds defaultInterval{10};
    static constexpr std::size_t maximumSources = 64;
    // The source the overflow entry stands for.
    static constexpr std::string_view otherSources = "other sources";

    explicit LogRepeatFilter(Clock::duration interval = defaultInterval) : interval_(interval) {}

    struct Verdict {
        bool logInFull = false;
        // Repeats to summarise now (0: nothing to log); source is the one
        // they came from (otherSources for the overflow entry).
        std::uint64_t repeats = 0;
        std::string_view source;
    };
    // One failure; kind and source are compared as texts.
    Verdict note(std::string_view kind, std::string_view source, Clock::time_point now = Clock::now());

    // Repeats counted and not yet summarised, for a last summary (when the
    // owner stops); clears them.
    template <class F>
    void drain(F&& summarise) {
        for (auto& entry : entries_) {
            if (entry.pending > 0) summarise(std::string_view(entry.kind), std::string_view(entry.source), entry.pending);
            entry.pending = 0;
        }
    }

    void setInterval(Clock::duration interval) { interval_ = interval; }

private:
    struct Entry {
        std::string kind;
        std::string source;
        Clock::time_point lastLine;
        std::uint64_t pending = 0;
    };

    Clock::duration interval_;
    std::vector<Entry> entries_;
};

} // namespace kestrin
