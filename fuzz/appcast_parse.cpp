// Reads one update feed as the update service does with what a feed host
// sends: the parser never crashes or loops, every item it keeps has a
// version, and the newest-update choice and the version order stay
// consistent on what it read.
#include "platform/Appcast.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto items = kestrin::appcast::parse(xml);
    if (!items) return 0;
    for (const auto& item : *items) {
        if (item.version.isEmpty()) std::abort();
        if (kestrin::appcast::compareVersions(item.version, item.version) != 0) std::abort();
    }
    if (const auto newest = kestrin::appcast::newestUpdate(*items, QStringLiteral("1"), {})) {
        for (const auto& item : *items) {
            if (item.channel.isEmpty() && kestrin::appcast::compareVersions(item.version, newest->version) > 0) {
                std::abort();
            }
        }
    }
    return 0;
}
