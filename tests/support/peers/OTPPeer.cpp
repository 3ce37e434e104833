#include "support/peers/OTPPeer.h"

namespace kestrin::test::otppeer {

namespace {
void u8(std::string& o, std::uint32_t v) { o.push_back(char(v & 0xFF)); }
void u16(std::string& o, std::uint32_t v) {
    u8(o, v >> 8);
    u8(o, v);
}
void u32(std::string& o, std::uint32_t v) {
    u16(o, v >> 16);
    u16(o, v & 0xFFFF);
}
// vector, length of what follows, then the body.
std::string pdu(std::uint16_t vector, const std::string& body) {
    std::string o;
    u16(o, vector);
    u16(o, std::uint32_t(body.size()));
    return o + body;
}
std::string message(Producer& p, std::uint16_t vector, const std::string& layer) {
    std::string body;
    u8(body, 0); // footer options
    u8(body, 0); // footer length
    body.append(reinterpret_cast<const char*>(p.cid.data()), 16);
    u32(body, p.folio++);
    u16(body, 0); // page
    u16(body, 0); // last page
    u8(body, 0);  // options
    u32(body, 0); // reserved
    std::string name = p.name.substr(0, 32);
    name.resize(32, '\0');
    body += name + layer;
    return std::string("OTP-E1.59\0\0\0", 12) + pdu(vector, body);
}
} // namespace

std::string transform(Producer& producer, std::uint8_t system, const std::vector<Point>& points, bool fullSet) {
    std::string layer;
    u8(layer, system);
    u32(layer, 0); // timestamp, microseconds
    u32(layer, 1000);
    u8(layer, fullSet ? 0x80 : 0);
    u32(layer, 0);
    for (const auto& point : points) {
        std::string body;
        u8(body, point.priority);
        u16(body, point.group);
        u32(body, point.number);
        u32(body, 0); // timestamp
        u32(body, 1000);
        u8(body, 0);
        u32(body, 0);
        if (point.position) {
            std::string module;
            u16(module, 0x0001);
            u8(module, point.millimetres ? 0x80 : 0);
            for (const auto v : *point.position) u32(module, std::uint32_t(v));
            body += pdu(0x0000, module);
        }
        if (point.rotation) {
            std::string module;
            u16(module, 0x0003);
            for (const auto v : *point.rotation) u32(module, v);
            body += pdu(0x0000, module);
        }
        layer += pdu(0x0001, body);
    }
    return message(producer, 0x0001, pdu(0x0001, layer));
}

std::string names(Producer& producer,
                  const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint32_t, std::string>>& entries) {
    std::string list;
    u8(list, 0x80); // a response
    u32(list, 0);
    for (const auto& [system, group, point, name] : entries) {
        u8(list, system);
        u16(list, group);
        u32(list, point);
        std::string cut = name.substr(0, 32);
        cut.resize(32, '\0');
        list += cut;
    }
    std::string advertisement;
    u32(advertisement, 0);
    advertisement += pdu(0x0001, list);
    return message(producer, 0x0002, pdu(0x0002, advertisement));
}

std::string transformGroup(std::uint8_t system) { return "239.159.1." + std::to_string(system); }

} // namespace kestrin::test::otppeer
