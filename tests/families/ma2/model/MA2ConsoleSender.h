#pragma once

// A stand-in grandMA2 console for the tests: its datagrams are written here
// from the network form's layout (the eight identifier bytes "GMA\0MSC\0",
// the whole datagram's length as four little-endian bytes, then one MSC
// System Exclusive message), never by the application's reader, and sent
// from en-kt0 (192.0.2.1) inside the test namespace.

#include "support/MulticastSender.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kestrin::test {

class MA2ConsoleSender {
public:
    using Bytes = std::vector<std::uint8_t>;

    // F0 7F device 02 format command data... F7.
    static Bytes showControl(unsigned device, unsigned format, unsigned command, const Bytes& data = {}) {
        Bytes out{0xF0, 0x7F, std::uint8_t(device), 0x02, std::uint8_t(format), std::uint8_t(command)};
        out.insert(out.end(), data.begin(), data.end());
        out.push_back(0xF7);
        return out;
    }
    // The text as its ASCII bytes.
    static Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
    // Cue, a zero byte, then "executor.page".
    static Bytes cueOn(const std::string& cue, const std::string& executorPage) {
        Bytes out = text(cue);
        out.push_back(0x00);
        const auto more = text(executorPage);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    // The header and the message; length as the datagram's, unless given.
    static std::string datagram(const Bytes& message, long length = -1) {
        const std::uint32_t total = length < 0 ? std::uint32_t(12 + message.size()) : std::uint32_t(length);
        std::string out("GMA\0MSC\0", 8);
        for (int i = 0; i < 4; ++i) out.push_back(char((total >> (8 * i)) & 0xFF));
        out.append(message.begin(), message.end());
        return out;
    }
    // A GO of the cue on the main executor (no executor text), device 1.
    static std::string go(const std::string& cue, unsigned device = 1) {
        return datagram(showControl(device, 0x01, 0x01, text(cue)));
    }

    bool send(const std::string& to, std::uint16_t port, const std::string& bytes) {
        return socket_.send(to, port, bytes);
    }

private:
    MulticastSender socket_{"192.0.2.1"}; // en-kt0
};

} // namespace kestrin::test
