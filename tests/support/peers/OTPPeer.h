#pragma once

// An OTP producer's messages for the tests, written from ANSI E1.59: the OTP
// layer (identifier, vector, length, footer, CID, folio, pages, component
// name), the transform layer with its points and their position and rotation
// modules, and name advertisement responses. Big-endian. Kept apart from the
// application's reader.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test::otppeer {

struct Point {
    std::uint16_t group = 1;
    std::uint32_t number = 1;
    std::uint8_t priority = 100;
    std::optional<std::array<std::int32_t, 3>> position; // in the unit below
    bool millimetres = false;
    std::optional<std::array<std::uint32_t, 3>> rotation; // millionths of a degree
};

struct Producer {
    std::array<std::uint8_t, 16> cid{};
    std::string name = "Tracker";
    std::uint32_t folio = 0;
};

std::string transform(Producer& producer, std::uint8_t system, const std::vector<Point>& points, bool fullSet = true);
// A name advertisement response: (system, group, point, name).
std::string names(Producer& producer,
                  const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint32_t, std::string>>& entries);
std::string transformGroup(std::uint8_t system);
inline constexpr const char* advertisementGroup = "239.159.2.1";

} // namespace kestrin::test::otppeer
