#include "foundation/LogRepeatFilter.h"

namespace kestrin {

LogRepeatFilter::Verdict LogRepeatFilter::note(std::string_view kind, std::string_view source, Clock::time_point now) {
    Entry* entry = nullptr;
    std::size_t sourcesOfKind = 0;
    for (auto& candidate : entries_) {
        if (candidate.kind != kind) continue;
        if (candidate.source == source) {
            entry = &candidate;
            break;
        }
        ++sourcesOfKind;
    }
    if (!entry && sourcesOfKind >= maximumSources) {
        for (auto& candidate : entries_) {
            if (candidate.kind == kind && candidate.source == otherSources) entry = &candidate;
        }
        if (!entry) {
            // The overflow entry starts counting at once: its sources were never logged in full.
            entries_.push_back(Entry{std::string(kind), std::string(otherSources), now, 1});
            return {};
        }
    }
    if (!entry) {
        entries_.push_back(Entry{std::string(kind), std::string(source), now, 0});
        return {true, 0, {}};
    }
    const bool intervalPassed = now - entry->lastLine >= interval_;
    if (entry->pending == 0 && intervalPassed) {
        entry->lastLine = now;
        return {true, 0, {}};
    }
    ++entry->pending;
    if (!intervalPassed) return {};
    entry->lastLine = now;
    const auto repeats = entry->pending;
    entry->pending = 0;
    return {false, repeats, entry->source};
}

} // namespace kestrin
