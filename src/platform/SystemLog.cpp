#include "platform/SystemLog.h"

#include <systemd/sd-journal.h>

#include <sys/uio.h>
#include <unistd.h>

#include <mutex>

namespace kestrin::SystemLog {

namespace {

std::mutex sinkMutex;
std::function<void(const Entry&)>& sinkSlot() {
    static std::function<void(const Entry&)> sink;
    return sink;
}

iovec field(const std::string& text) { return {const_cast<char*>(text.data()), text.size()}; }

} // namespace

std::vector<std::string> journalFields(const Entry& entry) {
    // Composed as texts, never through printf, so no locale reaches them;
    // the priorities are syslog's (3 error, 6 informational, 7 debug).
    const char* priority = entry.level == Level::error ? "PRIORITY=3"
                           : entry.level == Level::info ? "PRIORITY=6"
                                                        : "PRIORITY=7";
    return {"MESSAGE=" + entry.message, priority,
            std::string("SYSLOG_IDENTIFIER=") + subsystem, std::string("SUBSYSTEM=") + subsystem,
            "CATEGORY=" + entry.category};
}

void setSink(std::function<void(const Entry&)> sink) {
    const std::lock_guard lock(sinkMutex);
    sinkSlot() = std::move(sink);
}

void write(Level level, std::string_view category, std::string_view message) {
    const Entry entry{level, std::string(category), std::string(message)};
    {
        const std::lock_guard lock(sinkMutex);
        if (const auto& sink = sinkSlot()) {
            sink(entry);
            return;
        }
    }
    const std::vector<std::string> fields = journalFields(entry);
    std::vector<iovec> vectors;
    for (const auto& text : fields) vectors.push_back(field(text));
    if (sd_journal_sendv(vectors.data(), int(vectors.size())) >= 0) return;
    const std::string line = std::string(subsystem) + " [" + entry.category + "] " + entry.message + "\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace kestrin::SystemLog
