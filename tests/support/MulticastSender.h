#pragma once

// A UDP sender of the JSON cue feeds' datagrams for the tests inside the
// test namespace: multicast goes out of one interface (its IPv4 address) and
// comes back to the host's own sockets that joined the group there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrin::test {

class MulticastSender {
public:
    // interfaceAddress: the IPv4 address of the interface to send from
    // ("192.0.2.1" for en-kt0, "127.0.0.1" for lo).
    explicit MulticastSender(const std::string& interfaceAddress);
    ~MulticastSender();
    MulticastSender(const MulticastSender&) = delete;
    MulticastSender& operator=(const MulticastSender&) = delete;

    // To a group or a unicast address; false when the system refused it.
    bool send(const std::string& to, std::uint16_t port, const std::string& bytes);
    // total datagrams taking turns over the list, at about 10,000 a second,
    // paced so that the receiver's socket buffer holds them; false as soon as
    // one is refused.
    bool flood(const std::string& to, std::uint16_t port, const std::vector<std::string>& datagrams, int total);

private:
    int fd_ = -1;
};

// Waits until count reaches total or stops moving after it left zero (the
// kernel may drop datagrams when a socket buffer fills on a loaded machine);
// false when it never settles within the deadline.
bool countSettles(const std::function<std::uint64_t()>& count, std::uint64_t total);

} // namespace kestrin::test
