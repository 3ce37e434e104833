#pragma once

// Pieces of the fixed log messages that each area's catalogue shares; for the
// catalogues' sources only. Every text from outside goes through e() (or
// path()/multiline()) first.
#include "foundation/Log.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/LogDestination.h"

#include <QUuid>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace kestrin::logtext {

inline std::string e(std::string_view text) { return Log::escaped(text); }
inline std::string e(std::optional<std::string_view> text, std::string_view fallback) {
    return text ? Log::escaped(*text) : std::string(fallback);
}
// Paths and URLs are longer than most texts.
inline std::string path(std::string_view text) { return Log::escaped(text, 4096); }

// Device descriptions span several lines by design; everything else in them
// is escaped like other outside text.
inline std::string multiline(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        out += Log::escaped(text.substr(start, end == std::string_view::npos ? end : end - start), 4096);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

inline std::string uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

inline std::string english(const LocalizedStringResource& text) { return e(text.resolvedEnglish().toStdString()); }

std::string nowText();

inline const char* enabledText(bool enabled) { return enabled ? "enabled" : "disabled"; }
inline const char* letter(bool value) { return value ? "Y" : "N"; }

inline std::string withError(std::string_view separator, std::optional<std::string_view> error) {
    return error ? fmt::format("{}{}", separator, e(*error)) : std::string();
}

} // namespace kestrin::logtext

// Defines a category function that an area's log header declares in
// namespace Log; use it at namespace kestrin scope. Each category and level is
// written from its own line, which the log shows.
#define KESTRIN_LOG_CATEGORY(function, target, level, prefix)                        \
    void Log::function(std::string_view message) {                                    \
        Log::target().write(LogLevel::level, __LINE__, prefix, message);              \
    }
