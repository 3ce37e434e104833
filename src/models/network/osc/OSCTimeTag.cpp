#include "models/network/osc/OSCTimeTag.h"

namespace kestrin {

OSCTimeTag OSCTimeTag::now() noexcept { return fromTimePoint(std::chrono::system_clock::now()); }

OSCTimeTag OSCTimeTag::fromTimePoint(std::chrono::system_clock::time_point time) noexcept {
    using namespace std::chrono;
    const auto sinceUnix = duration_cast<nanoseconds>(time.time_since_epoch());
    const auto whole = floor<std::chrono::seconds>(sinceUnix);
    const auto nanos = static_cast<std::uint64_t>((sinceUnix - whole).count());
    OSCTimeTag tag;
    // Wraps in 2036 as the wire form does (era 1).
    tag.seconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole.count()) + unixEpochOffset);
    tag.fraction = static_cast<std::uint32_t>((nanos << 32) / 1000000000ull);
    return tag;
}

std::chrono::system_clock::time_point OSCTimeTag::timePoint() const noexcept {
    using namespace std::chrono;
    const auto unixSeconds = static_cast<std::int64_t>(seconds) - static_cast<std::int64_t>(unixEpochOffset);
    const auto nanos = static_cast<std::int64_t>((std::uint64_t(fraction) * 1000000000ull) >> 32);
    return system_clock::time_point(duration_cast<system_clock::duration>(
        std::chrono::seconds(unixSeconds) + nanoseconds(nanos)));
}

} // namespace kestrin
