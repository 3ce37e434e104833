#pragma once

#include "platform/SystemLog.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::test {

// The lines written for the system journal while it lives, taken in place
// of the journal.
class JournalLines {
public:
    JournalLines() {
        SystemLog::setSink([shared = shared_](const SystemLog::Entry& entry) {
            std::lock_guard lock(shared->mutex);
            shared->entries.push_back(entry);
        });
    }
    ~JournalLines() { SystemLog::setSink({}); }
    JournalLines(const JournalLines&) = delete;
    JournalLines& operator=(const JournalLines&) = delete;

    // Every line written so far, in order; or those of one category.
    std::vector<SystemLog::Entry> entries(std::optional<std::string_view> category = std::nullopt) const {
        std::lock_guard lock(shared_->mutex);
        std::vector<SystemLog::Entry> out;
        for (const auto& e : shared_->entries)
            if (!category || e.category == *category) out.push_back(e);
        return out;
    }
    // Whether the last line is of the level and category, with that text.
    bool lastIs(SystemLog::Level level, std::string_view category, std::string_view message) const {
        std::lock_guard lock(shared_->mutex);
        if (shared_->entries.empty()) return false;
        const auto& e = shared_->entries.back();
        return e.level == level && e.category == category && e.message == message;
    }
    // How many lines of the level and category hold the text.
    std::size_t count(SystemLog::Level level, std::string_view category, const std::string& text) const {
        std::lock_guard lock(shared_->mutex);
        return static_cast<std::size_t>(std::count_if(
            shared_->entries.begin(), shared_->entries.end(), [&](const SystemLog::Entry& e) {
                return e.level == level && e.category == category && e.message.find(text) != std::string::npos;
            }));
    }
    // The messages of the level and category that hold the text, in the order written.
    std::vector<std::string> messages(SystemLog::Level level, std::string_view category,
                                      const std::string& text) const {
        std::lock_guard lock(shared_->mutex);
        std::vector<std::string> out;
        for (const auto& e : shared_->entries)
            if (e.level == level && e.category == category && e.message.find(text) != std::string::npos)
                out.push_back(e.message);
        return out;
    }

private:
    struct Shared {
        mutable std::mutex mutex;
        std::vector<SystemLog::Entry> entries;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace kestrin::test
