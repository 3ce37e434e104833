#pragma once

// A stand-in ETC Response gateway for the tests: its datagrams are written
// here from the wire format's tables (the "MIDI " prefix, hexadecimal byte
// tokens separated by blanks, the chosen line end), never by the
// application's reader, and sent from en-kt0 (192.0.2.1) inside the test
// namespace, to a host address or to a multicast group.

#include "support/MulticastSender.h"

#include <fmt/format.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrin::test {

class ResponseGatewaySender {
public:
    // One datagram of the given bytes and line end.
    static std::string datagram(std::initializer_list<unsigned> bytes, const std::string& end = "\r") {
        std::string text = "MIDI ";
        bool first = true;
        for (const unsigned b : bytes) {
            text += fmt::format("{}{:x}", first ? "" : " ", b);
            first = false;
        }
        return text + end;
    }
    // The SMPTE gateway's full frame: F0 7F 7F 01 01 hr mn sc fr F7, the
    // sub-IDs written "1 1" as that gateway writes them.
    static std::string fullFrame(unsigned rateCode, unsigned h, unsigned m, unsigned s, unsigned f,
                                 const std::string& end = "\r") {
        return datagram({0xF0, 0x7F, 0x7F, 0x01, 0x01, (rateCode << 5) | h, m, s, f, 0xF7}, end);
    }
    // MIDI Show Control: F0 7F device 02 format command data... F7.
    static std::string showControl(unsigned device, unsigned format, unsigned command,
                                   const std::vector<unsigned>& data = {}, const std::string& end = "\r") {
        std::string text = fmt::format("MIDI f0 7f {:x} 2 {:x} {:x}", device, format, command);
        for (const unsigned b : data) text += fmt::format(" {:x}", b);
        return text + " f7" + end;
    }
    // The eight quarter frames (F1 0n..F1 7n) of one position.
    static std::vector<std::string> quarterFrames(unsigned rateCode, unsigned h, unsigned m, unsigned s, unsigned f,
                                                  const std::string& end = "\r") {
        const unsigned pieces[8] = {f & 0xF, f >> 4, s & 0xF, s >> 4, m & 0xF, m >> 4, h & 0xF,
                                    (rateCode << 1) | (h >> 4)};
        std::vector<std::string> out;
        for (unsigned piece = 0; piece < 8; ++piece) out.push_back(datagram({0xF1, (piece << 4) | pieces[piece]}, end));
        return out;
    }

    bool send(const std::string& to, std::uint16_t port, const std::string& bytes) {
        return socket_.send(to, port, bytes);
    }

private:
    MulticastSender socket_{"192.0.2.1"}; // en-kt0
};

} // namespace kestrin::test
