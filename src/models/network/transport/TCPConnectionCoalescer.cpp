#include "models/network/transport/TCPConnectionCoalescer.h"

#include <algorithm>

namespace kestrin {

TCPConnectionCoalescer::Entry& TCPConnectionCoalescer::entryFor(std::string_view sender, Clock::time_point now,
                                                                std::vector<Summary>* due) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return !entry.others && entry.sender == sender; });
    if (found == entries_.end()) {
        const auto named = std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.others; });
        if (static_cast<std::size_t>(named) >= maximumSenders) {
            found = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.others; });
            if (found == entries_.end()) {
                entries_.push_back(Entry{{}, true, now, 0, 0, 0, true});
                return entries_.back();
            }
        } else {
            entries_.push_back(Entry{std::string(sender), false, now});
            return entries_.back();
        }
    }
    Entry& entry = *found;
    if (now - entry.windowStart >= window) {
        // Its second ended before the timer came round to it.
        if (entry.counted > 0) {
            due->push_back({entry.sender, entry.counted});
            entry.storming = true;
        } else {
            entry.storming = entry.others;
        }
        entry.counted = 0;
        entry.toldConnects = entry.toldDisconnects = 0;
        entry.windowStart = now;
    }
    return entry;
}

bool TCPConnectionCoalescer::connected(std::string_view sender, Clock::time_point now) {
    Entry& entry = entryFor(sender, now, &lateDue_);
    if (!entry.storming && entry.toldConnects < toldPerWindow) {
        ++entry.toldConnects;
        return true;
    }
    ++entry.counted;
    return false;
}

bool TCPConnectionCoalescer::disconnected(std::string_view sender, Clock::time_point now) {
    Entry& entry = entryFor(sender, now, &lateDue_);
    // The closes of counted connections go unsaid: the count stands for them.
    if (!entry.storming && entry.counted == 0 && entry.toldDisconnects < toldPerWindow) {
        ++entry.toldDisconnects;
        return true;
    }
    return false;
}

std::vector<TCPConnectionCoalescer::Summary> TCPConnectionCoalescer::takeDue(Clock::time_point now) {
    std::vector<Summary> due = std::move(lateDue_);
    lateDue_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now - it->windowStart < window) {
            ++it;
            continue;
        }
        if (it->counted == 0) {
            it = entries_.erase(it);
            continue;
        }
        due.push_back({it->sender, it->counted});
        it->counted = 0;
        it->storming = true;
        it->toldConnects = it->toldDisconnects = 0;
        it->windowStart = now;
        ++it;
    }
    return due;
}

std::vector<TCPConnectionCoalescer::Summary> TCPConnectionCoalescer::takeAll() {
    std::vector<Summary> all = std::move(lateDue_);
    lateDue_.clear();
    for (const auto& entry : entries_) {
        if (entry.counted > 0) all.push_back({entry.sender, entry.counted});
    }
    entries_.clear();
    return all;
}

std::optional<TCPConnectionCoalescer::Clock::time_point> TCPConnectionCoalescer::nextDue() const {
    std::optional<Clock::time_point> due;
    for (const auto& entry : entries_) {
        const auto end = entry.windowStart + window;
        if (!due || end < *due) due = end;
    }
    return due;
}

} // namespace kestrin
