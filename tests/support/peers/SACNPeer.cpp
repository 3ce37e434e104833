#include "support/peers/SACNPeer.h"

namespace kestrin::test::sacnpeer {

namespace {
void be16(std::string& out, std::size_t v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}
void be32(std::string& out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}
void lengthAt(std::string& out, std::size_t at) {
    const std::size_t length = out.size() - at;
    out[at] = char(0x70 | ((length >> 8) & 0x0F));
    out[at + 1] = char(length & 0xFF);
}
} // namespace

std::string encode(const Packet& p) {
    std::string out;
    be16(out, 0x0010); // preamble size
    be16(out, 0x0000); // postamble size
    out += std::string("ASC-E1.17\0\0\0", 12);
    be16(out, 0); // root flags and length
    be32(out, 0x00000004);
    out.append(reinterpret_cast<const char*>(p.cid.data()), 16);
    be16(out, 0); // framing flags and length
    be32(out, 0x00000002);
    std::string name = p.sourceName.substr(0, 63);
    name.resize(64, '\0');
    out += name;
    out.push_back(char(p.priority));
    be16(out, 0); // synchronization address
    out.push_back(char(p.sequence));
    out.push_back(char(p.options));
    be16(out, p.universe);
    be16(out, 0); // DMP flags and length
    out.push_back(char(0x02));
    out.push_back(char(0xA1));
    be16(out, 0x0000);
    be16(out, 0x0001);
    be16(out, p.slots.size() + 1);
    out.push_back(char(p.startCode));
    out.append(p.slots.begin(), p.slots.end());
    lengthAt(out, 16);
    lengthAt(out, 38);
    lengthAt(out, 115);
    return out;
}

std::string group(std::uint16_t universe) {
    return "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xFF);
}

} // namespace kestrin::test::sacnpeer
