#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// The device id of a MIDI Show Control message, or of a filter: a device
// number 0 to 126 (112 to 126 are the standard's groups 1 to 15), the
// all-call id 127, or the filter value 255 that takes every message and is
// never received. Stored and compared by its raw value.
struct MSCDeviceID {
    static constexpr std::uint8_t allCallRaw = 0x7F;
    static constexpr std::uint8_t allRaw = 0xFF;

    std::uint8_t raw = allRaw;

    static MSCDeviceID device(std::uint8_t n) { return {n}; }
    static MSCDeviceID all() { return {allRaw}; }
    static MSCDeviceID allCall() { return {allCallRaw}; }
    // 0 to 127 and 255; none for 128 to 254.
    static std::optional<MSCDeviceID> fromRaw(int raw);
    // What a filter picker offers: all, then the devices 0 to 126. All-call
    // cannot be chosen as a filter.
    static const std::vector<MSCDeviceID>& allCases();

    bool isAll() const { return raw == allRaw; }
    bool isAllCall() const { return raw == allCallRaw; }
    bool isDevice() const { return raw < allCallRaw; }
    // Whether a filter of this id takes a message sent to that device: all
    // takes every message, all-call only all-call ones, a device its own
    // and all-call ones.
    bool passes(std::uint8_t messageDevice) const {
        return isAll() || messageDevice == allCallRaw || raw == messageDevice;
    }

    // The pickers' text: the number up to 111, the group label above it.
    QString label() const;
    // A received id in a show-control widget: hexadecimal or as text.
    QString displayText(bool hex) const;

    friend bool operator==(const MSCDeviceID&, const MSCDeviceID&) = default;
    friend auto operator<=>(const MSCDeviceID&, const MSCDeviceID&) = default;
};

} // namespace kestrin
