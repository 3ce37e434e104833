#pragma once

// A UDP sender of the JSON cue feeds' datagrams for the tests inside the
// test namespace: multicast goes out of one interface (its IPv4 address) and
// comes back to the host's own sockets that joined the group there.

#include <cstdint>
#include <string>

namespace kestrin::test {

class MulticastSender {
public:
    // interfaceAddress: the IPv4 address of the interface to send from
    // ("192.0.2.1" for v0, "127.0.0.1" for lo).
    explicit MulticastSender(const std::string& interfaceAddress);
    ~MulticastSender();
    MulticastSender(const MulticastSender&) = delete;
    MulticastSender& operator=(const MulticastSender&) = delete;

    // To a group or a unicast address; false when the system refused it.
    bool send(const std::string& to, std::uint16_t port, const std::string& bytes);

private:
    int fd_ = -1;
};

} // namespace kestrin::test
