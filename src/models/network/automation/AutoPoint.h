#pragma once

#include "foundation/LocalizedStringResource.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// One tracked point as last received: positions in millimetres, rotations in
// degrees, whatever the source sent. Points are the same point when their
// addresses are equal (OTP "system/group/point", PosiStageNet the tracker id).
struct AutoPoint {
    using Vector = std::array<double, 3>;

    // What every datagram writes first, together, so that a busy source's
    // merge touches the fewest cache lines of the point.
    Vector position{};
    Vector rotation{};
    std::chrono::system_clock::time_point lastReceived{};
    QString address;
    // The source whose data won (OTP: the producer's upper-case UUID).
    std::optional<QString> systemIdentifier;
    std::optional<QString> systemName;
    std::optional<QString> name;

    AutoPoint() = default;
    AutoPoint(const AutoPoint&) = default;
    AutoPoint(AutoPoint&&) noexcept = default;
    AutoPoint& operator=(AutoPoint&&) noexcept = default;
    // Through a copy and a move: the old strings, which a copy on another
    // thread may have held last, are let go by the inline destructor, whose
    // atomic count the race checker sees, not inside Qt's own assignment.
    AutoPoint& operator=(const AutoPoint& other) {
        if (this != &other) *this = AutoPoint(other);
        return *this;
    }

    friend bool operator==(const AutoPoint& a, const AutoPoint& b) { return a.address == b.address; }

    // The unit a source sends positions in, stored as its raw value.
    enum class SourcePositionUnits : std::int64_t { meters = 1, millimeters = 2, feet = 3, inches = 4 };
    // The unit a source sends orientations in, stored as its raw value.
    enum class SourceRotationUnits : std::int64_t { radians = 1, degrees = 2 };

    static const std::vector<SourcePositionUnits>& allPositionUnits();
    static const std::vector<SourceRotationUnits>& allRotationUnits();
    static std::optional<SourcePositionUnits> positionUnitsFromRaw(std::int64_t raw);
    static std::optional<SourceRotationUnits> rotationUnitsFromRaw(std::int64_t raw);
    static double millimetersPerUnit(SourcePositionUnits units);
    static QString title(SourcePositionUnits units);
    static QString title(SourceRotationUnits units);

    // Every coordinate is a finite number.
    bool isFinite() const noexcept;
};

// One point of a source that numbers its points (PosiStageNet trackers),
// read without its names: its address is the number in decimal. Units as
// AutoPoint's.
struct NumberedAutoPoint {
    std::uint16_t number = 0;
    AutoPoint::Vector position{};
    AutoPoint::Vector rotation{};
};

// The same point as a reader hands it to the store, in registers: the six
// coordinates in three pairs, (position x, y), (rotation x, y) and both z,
// the way the store compares and writes them. Nothing goes through memory
// between the datagram and the store's slot.
struct NumberedCoordinates {
    using Pair = double __attribute__((vector_size(16)));
    std::uint16_t number = 0;
    Pair position{}; // x, y
    Pair rotation{}; // x, y
    Pair z{};        // position's, rotation's

    NumberedAutoPoint point() const noexcept {
        return {number, {position[0], position[1], z[0]}, {rotation[0], rotation[1], z[1]}};
    }
    static NumberedCoordinates of(const NumberedAutoPoint& point) noexcept {
        return {point.number,
                Pair{point.position[0], point.position[1]},
                Pair{point.rotation[0], point.rotation[1]},
                Pair{point.position[2], point.rotation[2]}};
    }
};

// The names of one point, received apart from its position (PosiStageNet
// info packets).
struct AutoPointInfo {
    QString address;
    QString systemName;
    QString name;
};

// The address of a numbered point: the number in decimal. Below 4096 the
// text lies in a table made once and never freed, so copies of it share no
// count: a busy source's points are copied without touching it.
QString numberedAutoPointAddress(std::uint16_t number);

// Case-insensitive, runs of digits by value ("1/1/9" before "1/1/10"), no
// locale. True when a comes before b.
bool autoPointAddressLess(const QString& a, const QString& b);

} // namespace kestrin
