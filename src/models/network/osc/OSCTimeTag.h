#pragma once

#include <chrono>
// moc cannot read the concepts <compare> brings in, and needs none of it.
#ifndef Q_MOC_RUN
#include <compare>
#endif
#include <cstdint>

namespace kestrin {

// An OSC 1.0 time tag: whole seconds since 1 January 1900 and the fraction of
// a second in units of 1/2^32 s. The special value (0, 1) means immediately.
struct OSCTimeTag {
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;
    bool immediately = false;

    // Seconds between 1 January 1900 and 1 January 1970.
    static constexpr std::uint64_t unixEpochOffset = 2208988800ull;

    static constexpr OSCTimeTag immediate() noexcept { return {0, 1, true}; }
    // The 64-bit wire form; (0, 1) is taken as immediately.
    static constexpr OSCTimeTag fromRaw(std::uint64_t raw) noexcept {
        return {static_cast<std::uint32_t>(raw >> 32), static_cast<std::uint32_t>(raw), raw == 1};
    }
    constexpr std::uint64_t raw() const noexcept { return (std::uint64_t(seconds) << 32) | fraction; }

    // The wall clock as a time tag, with the immediately flag off.
    static OSCTimeTag now() noexcept;
    static OSCTimeTag fromTimePoint(std::chrono::system_clock::time_point time) noexcept;
    std::chrono::system_clock::time_point timePoint() const noexcept;

    // Ordered by seconds, then fraction; the immediately flag takes no part.
    friend constexpr bool operator==(const OSCTimeTag& lhs, const OSCTimeTag& rhs) noexcept {
        return lhs.raw() == rhs.raw();
    }
    friend constexpr std::strong_ordering operator<=>(const OSCTimeTag& lhs, const OSCTimeTag& rhs) noexcept {
        return lhs.raw() <=> rhs.raw();
    }
};

} // namespace kestrin
