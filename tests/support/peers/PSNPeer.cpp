#include "support/peers/PSNPeer.h"

#include <cstring>

namespace kestrin::test::psnpeer {

namespace {
void le16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
} // namespace

std::string chunk(std::uint16_t id, const std::string& data, bool nested) {
    std::string out;
    le16(out, id);
    le16(out, static_cast<std::uint16_t>((data.size() & 0x7FFF) | (nested ? 0x8000 : 0)));
    return out + data;
}

std::string packetHeader(std::uint8_t major, std::uint8_t minor, std::uint8_t frame) {
    std::string out(8, '\0'); // timestamp
    out.push_back(char(major));
    out.push_back(char(minor));
    out.push_back(char(frame));
    out.push_back(char(1)); // packets in this frame
    return out;
}

std::string floats(const std::vector<float>& values) {
    std::string out;
    for (const float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) out.push_back(char((bits >> (8 * i)) & 0xFF));
    }
    return out;
}

std::string dataPacket(const std::vector<Tracker>& trackers, std::uint8_t major) {
    std::string list;
    for (const auto& t : trackers) {
        std::string fields;
        if (t.position) fields += chunk(0x0000, floats(*t.position), false);
        if (t.orientation) fields += chunk(0x0002, floats(*t.orientation), false);
        list += chunk(t.id, fields, true);
    }
    return chunk(0x6755, chunk(0x0000, packetHeader(major), false) + chunk(0x0001, list, true), true);
}

std::string infoPacket(const std::string& systemName, const std::vector<Tracker>& trackers) {
    std::string list;
    for (const auto& t : trackers) list += chunk(t.id, chunk(0x0000, t.name, false), true);
    return chunk(0x6756, chunk(0x0000, packetHeader(), false) + chunk(0x0001, systemName, false) +
                             chunk(0x0002, list, true),
                 true);
}

} // namespace kestrin::test::psnpeer
