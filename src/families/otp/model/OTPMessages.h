#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// ANSI E1.59 (OTP) messages as the consumer reads and writes them: pure,
// no I/O. Every layer's length must agree with the datagram; fields are
// big-endian.
namespace kestrin::otp {

constexpr std::uint16_t port = 5568;
constexpr std::size_t maximumMessageBytes = 1472;
constexpr std::size_t componentNameBytes = 32;
constexpr std::uint8_t minimumSystem = 1;
constexpr std::uint8_t maximumSystem = 200;
// Priorities above this are reserved: receivers discard such points.
constexpr std::uint8_t maximumPriority = 200;
// 239.159.1.<system> carries a system's transforms; 239.159.2.1 the advertisements.
constexpr std::uint32_t advertisementGroup = 0xEF9F0201u;
constexpr std::uint32_t transformGroup(std::uint8_t system) noexcept { return 0xEF9F0100u | system; }

constexpr std::uint16_t transformVector = 0x0001;
constexpr std::uint16_t advertisementVector = 0x0002;
constexpr std::uint16_t esta = 0x0000;
constexpr std::uint16_t positionModule = 0x0001;
constexpr std::uint16_t rotationModule = 0x0003;

using Cid = std::array<std::uint8_t, 16>;

struct Header {
    Cid cid{};
    std::uint32_t folio = 0;
    std::uint16_t page = 0;
    std::uint16_t lastPage = 0;
    std::string componentName; // UTF-8 up to the first NUL
};

struct Position {
    bool millimetres = false; // else micrometres
    std::int32_t x = 0, y = 0, z = 0;
};
struct Rotation {
    std::uint32_t x = 0, y = 0, z = 0; // millionths of a degree
};

struct Point {
    std::uint8_t priority = 0;
    std::uint16_t group = 0;
    std::uint32_t number = 0;
    std::optional<Position> position;
    std::optional<Rotation> rotation;
};

struct Transform {
    Header header;
    std::uint8_t system = 0;
    bool fullPointSet = false;
    std::vector<Point> points;
};

struct PointName {
    std::uint8_t system = 0;
    std::uint16_t group = 0;
    std::uint32_t number = 0;
    std::string name;
};

struct NameAdvertisement {
    Header header;
    bool response = false;
    std::vector<PointName> names;
};

// Other advertisements (modules, systems) are read for their header only.
struct OtherAdvertisement {
    Header header;
};

enum class Refusal { tooShort, tooLong, wrongIdentifier, wrongVector, lengthMismatch, malformedLayer };
const char* refusalText(Refusal refusal);

using Message = std::variant<Transform, NameAdvertisement, OtherAdvertisement, Refusal>;

Message readMessage(std::span<const std::uint8_t> datagram);

// What the consumer sends: the modules it wants, and a request for names.
std::vector<std::uint8_t> moduleAdvertisement(const Cid& cid, const std::string& name, std::uint32_t folio,
                                              const std::vector<std::uint16_t>& modules);
std::vector<std::uint8_t> nameRequest(const Cid& cid, const std::string& name, std::uint32_t folio);

} // namespace kestrin::otp
