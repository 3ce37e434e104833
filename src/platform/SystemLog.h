#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Lines for the operating system's log (the systemd journal), apart from the
// application's own log files, which the support export copies. Each line
// carries the application's subsystem and a category as journal fields.
// Without a journal a line goes to standard error. Any thread.
namespace kestrin::SystemLog {

inline constexpr const char* subsystem = "app.kestrinhq.Kestrin";

enum class Level { debug, info, error };

struct Entry {
    Level level = Level::info;
    std::string category;
    std::string message;
};

void write(Level level, std::string_view category, std::string_view message);
inline void debug(std::string_view category, std::string_view message) { write(Level::debug, category, message); }
inline void info(std::string_view category, std::string_view message) { write(Level::info, category, message); }
inline void error(std::string_view category, std::string_view message) { write(Level::error, category, message); }

// The journal fields of one line, in the journal's "NAME=value" form.
std::vector<std::string> journalFields(const Entry& entry);

// Takes every entry in place of the journal (tests); an empty one gives the
// journal back.
void setSink(std::function<void(const Entry&)> sink);

} // namespace kestrin::SystemLog
