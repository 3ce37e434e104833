// The foundation's fixed log messages: stored settings of any kind and the
// launch lines. Every text that comes from outside (peers, devices, files, the
// operator) goes through Log::escaped first.
#include "foundation/Log.h"

#include "BuildInfo.h"
#include "foundation/Formatters.h"
#include "foundation/LogText.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUrl>

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

namespace kestrin {

namespace logtext {
std::string nowText() { return DateFormatter::timeWithMilliseconds(QDateTime::currentDateTime()).toStdString(); }
} // namespace logtext

namespace {
using namespace logtext;

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parse with the sign so that INT64_MIN is in range.
    std::string signedDigits = negative ? "-" : "";
    signedDigits.append(digits);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (ec != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
    return value;
}

double systemUptimeSeconds() {
    std::ifstream file("/proc/uptime");
    std::string text;
    std::getline(file, text);
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

std::uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

} // namespace

// ---- Stored settings of any kind ----

void Log::settingChanged(std::string_view setting, std::string_view oldValue, std::string_view newValue) {
    recordingInfo(fmt::format("{{Setting}} {}: {} -> {}", e(setting), e(oldValue), e(newValue)));
}
void Log::directoryCreateFailed(const QUrl& url) {
    settingsError(fmt::format("Failed to create directory at {}", path(url.toString(QUrl::FullyEncoded).toStdString())));
}
void Log::directoryCreateFailed(const std::filesystem::path& folder) {
    QString local = QString::fromStdString(folder.string());
    if (!local.endsWith('/')) local += '/';
    directoryCreateFailed(QUrl::fromLocalFile(local));
}

// ---- Launch ----

std::string Log::launchMessage(std::string_view version, std::string_view buildText, std::string_view channel,
                               std::int64_t betaNumber, std::string_view buildDate) {
    const auto build = decimalInteger(buildText);
    if (!build) return "Launched Kestrin";
    const std::string suffix = buildDate.empty() ? std::string() : fmt::format(" [{}]", buildDate);
    if (channel == "beta") {
        return fmt::format("Launched Kestrin {} Beta {} ({}){}", version, betaNumber, *build, suffix);
    }
    return fmt::format("Launched Kestrin {}{}", version, suffix);
}
std::string Log::launchMessage() {
    return launchMessage(buildinfo::shortVersion, buildinfo::buildNumber, buildinfo::buildChannel,
                         buildinfo::betaNumber, buildinfo::buildDate);
}
std::string Log::physicalMemoryText(std::uint64_t bytes) {
    if (bytes > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return "unknown";
    // Decimal gigabytes with at most two decimals, trailing zeros dropped.
    const std::uint64_t hundredths = (bytes + 5'000'000) / 10'000'000;
    const std::uint64_t whole = hundredths / 100;
    const std::uint64_t fraction = hundredths % 100;
    if (fraction == 0) return fmt::format("{} GB", whole);
    if (fraction % 10 == 0) return fmt::format("{}.{} GB", whole, fraction / 10);
    return fmt::format("{}.{:02} GB", whole, fraction);
}
std::string Log::deviceSystemDescription(std::string_view osVersion, std::int64_t cpuCount,
                                         std::uint64_t physicalMemory, double uptimeSeconds) {
    return fmt::format("Device OS: {}, CPU Count: {}, Memory: {}, System Uptime: {}", osVersion, cpuCount,
                       physicalMemoryText(physicalMemory),
                       TimeInterval::uptimeText(uptimeSeconds).toStdString());
}
std::string Log::deviceSystemDescription() {
    const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    return deviceSystemDescription(e(QSysInfo::prettyProductName().toStdString()),
                                   processors > 0 ? processors : std::int64_t(std::thread::hardware_concurrency()),
                                   physicalMemoryBytes(), systemUptimeSeconds());
}

} // namespace kestrin
