#include "foundation/Log.h"

#include "BuildInfo.h"
#include "foundation/LogDestination.h"
#include "foundation/LogText.h"
#include "foundation/SupportRoot.h"

#include <errno.h>
#include <unistd.h>

namespace kestrin {
namespace {

std::shared_ptr<LogDestination> makeProcessLogger(std::string identifier, std::string baseName, bool showThreadAndLine) {
    LogDestination::Options options;
    options.identifier = std::move(identifier);
    options.folder = supportRootDirectory() / "Support" / "Logs";
    options.baseName = std::move(baseName);
    options.showThread = showThreadAndLine;
    options.showLineNumber = showThreadAndLine;
    options.processLine = LogDestination::processHeaderLine(program_invocation_short_name, buildinfo::shortVersion,
                                                            buildinfo::buildNumber, ::getpid());
    return LogDestination::make(std::move(options));
}

void append(std::string& out, std::size_t maxBytes, std::size_t& lastFit, bool& cut, std::string_view piece) {
    if (cut) return;
    if (out.size() + piece.size() > maxBytes) {
        cut = true;
        return;
    }
    out.append(piece);
    if (out.size() + 3 <= maxBytes) lastFit = out.size();
}

// Length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    std::uint32_t lowest;
    std::uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; lowest = 0x80; code = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; lowest = 0x800; code = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; lowest = 0x10000; code = lead & 0x07; }
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

// Never destroyed: destructors of other static objects may still log at exit.
LogDestination& Log::logger() {
    static const auto* destination = new std::shared_ptr<LogDestination>(
        makeProcessLogger("app.kestrinhq.logger.fileDestination", "KestrinLog", true));
    return **destination;
}

LogDestination& Log::deviceLogger() {
    static const auto* destination = new std::shared_ptr<LogDestination>(
        makeProcessLogger("app.kestrinhq.deviceLogger.fileDestination", "KestrinDeviceLog", false));
    return **destination;
}

bool Log::flush(std::chrono::milliseconds timeout) { return LogDestination::flushAll(timeout); }

void Log::writeLeftOutSummaries() {
    logger().writeLeftOutSummaries();
    deviceLogger().writeLeftOutSummaries();
}

std::uint64_t Log::droppedLineCount() { return LogDestination::droppedLineCount(); }

KESTRIN_LOG_CATEGORY(networkInfo, logger, info, "[Network] ")
KESTRIN_LOG_CATEGORY(networkDebug, logger, debug, "[Network] ")
KESTRIN_LOG_CATEGORY(networkError, logger, error, "[Network] ")
KESTRIN_LOG_CATEGORY(recordingInfo, logger, info, "[Recording] ")
KESTRIN_LOG_CATEGORY(recordingError, logger, error, "[Recording] ")
KESTRIN_LOG_CATEGORY(systemInfo, logger, info, "[System] ")
KESTRIN_LOG_CATEGORY(systemError, logger, error, "[System] ")
KESTRIN_LOG_CATEGORY(updaterInfo, logger, info, "[Updater] ")
KESTRIN_LOG_CATEGORY(updaterError, logger, error, "[Updater] ")
KESTRIN_LOG_CATEGORY(fileInfo, logger, info, "[File] ")
KESTRIN_LOG_CATEGORY(fileError, logger, error, "[File] ")
KESTRIN_LOG_CATEGORY(settingsInfo, logger, info, "[Settings] ")
KESTRIN_LOG_CATEGORY(settingsError, logger, error, "[Settings] ")
KESTRIN_LOG_CATEGORY(compositionInfo, logger, info, "[Composition] ")
KESTRIN_LOG_CATEGORY(deviceInfo, deviceLogger, info, "[Device Info] ")
KESTRIN_LOG_CATEGORY(deviceSystemInfo, deviceLogger, info, "[System] ")

void Log::systemLaunchInfo(std::string_view message) { logger().writeKept(LogLevel::info, __LINE__, "[System] ", message); }
void Log::deviceSystemLaunchInfo(std::string_view message) {
    deviceLogger().writeKept(LogLevel::info, __LINE__, "[System] ", message);
}

namespace {

// The code point of one well-formed UTF-8 sequence.
char32_t codePoint(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    char32_t c = sequence.size() == 2 ? lead & 0x1F : sequence.size() == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < sequence.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3F);
    return c;
}

// C1 controls, the bidirectional marks, embeddings, overrides and isolates,
// the line and paragraph separators, and the characters that draw nothing
// but can hide or join text: the soft hyphen, the Mongolian vowel separator,
// zero-width spaces and joiners, the word joiner and invisible operators,
// the deprecated format controls, the byte order mark, the interlinear
// annotation marks and the tag characters.
bool isInvisibleControl(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

} // namespace

std::string Log::escaped(std::string_view text, std::size_t maxBytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes));
    std::size_t lastFit = 0;
    bool cut = false;
    std::size_t i = 0;
    while (i < text.size() && !cut) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            // Plain ASCII runs go in whole, up to what fits.
            std::size_t end = i + 1;
            while (end < text.size()) {
                const auto b = static_cast<unsigned char>(text[end]);
                if (b < 0x20 || b >= 0x7F || b == '\\') break;
                ++end;
            }
            const std::size_t room = maxBytes >= out.size() ? maxBytes - out.size() : 0;
            if (end - i > room) {
                const std::size_t keep = room >= 3 ? room - 3 : 0;
                out.append(text.substr(i, keep));
                if (out.size() + 3 <= maxBytes) lastFit = out.size();
                cut = true;
                break;
            }
            append(out, maxBytes, lastFit, cut, text.substr(i, end - i));
            i = end;
            continue;
        }
        if (byte >= 0x80) {
            if (const std::size_t length = utf8SequenceLength(text.substr(i)); length > 0) {
                const char32_t c = codePoint(text.substr(i, length));
                if (isInvisibleControl(c)) {
                    // C1 controls (U+009B is CSI on some terminals) and the
                    // marks that reorder a line are shown, never obeyed.
                    append(out, maxBytes, lastFit, cut,
                           c > 0xFFFF ? fmt::format("\\U{:08x}", std::uint32_t(c))
                                      : fmt::format("\\u{:04x}", std::uint32_t(c)));
                } else {
                    append(out, maxBytes, lastFit, cut, text.substr(i, length));
                }
                i += length;
                continue;
            }
        }
        char escape[4] = {'\\', 0, 0, 0};
        std::size_t length = 2;
        switch (byte) {
        case '\n': escape[1] = 'n'; break;
        case '\r': escape[1] = 'r'; break;
        case '\t': escape[1] = 't'; break;
        // Doubled, so that a peer's literal "\n" never reads like an escape.
        case '\\': escape[1] = '\\'; break;
        default:
            escape[1] = 'x';
            escape[2] = hex[byte >> 4];
            escape[3] = hex[byte & 0xF];
            length = 4;
        }
        append(out, maxBytes, lastFit, cut, std::string_view(escape, length));
        ++i;
    }
    if (cut) {
        out.resize(lastFit);
        if (maxBytes >= 3) out += "\xE2\x80\xA6"; // …
    }
    return out;
}

} // namespace kestrin
