#pragma once

#include "models/network/osc/OSCTimeTag.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <lo/lo.h>

namespace kestrin::test {

// A test peer built on liblo, an OSC implementation independent of ours.
struct PeerMessage {
    std::string path;
    std::int32_t value = 0;
    friend bool operator==(const PeerMessage&, const PeerMessage&) = default;
};

// Elements are written messages first, then nested bundles.
struct PeerBundle {
    OSCTimeTag timeTag;
    std::vector<PeerMessage> messages;
    std::vector<PeerBundle> bundles;
};

class LibloSender {
public:
    enum class Transport { udp, tcpPacketLength, tcpSLIP };

    LibloSender(Transport transport, std::uint16_t port);
    ~LibloSender();
    LibloSender(const LibloSender&) = delete;
    LibloSender& operator=(const LibloSender&) = delete;

    // False with error() set when liblo could not send.
    bool send(const PeerMessage& message);
    bool send(const PeerBundle& bundle);
    std::string error() const;

private:
    lo_address address_ = nullptr;
};

// A liblo TCP server on 127.0.0.1 and a port of the system's choice, polled on
// a thread of its own; records every message (path and first int32).
class LibloTCPReceiver {
public:
    LibloTCPReceiver();
    ~LibloTCPReceiver();
    LibloTCPReceiver(const LibloTCPReceiver&) = delete;
    LibloTCPReceiver& operator=(const LibloTCPReceiver&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<PeerMessage> messages() const;

    void record(PeerMessage message);

private:
    lo_server server_ = nullptr;
    std::uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<PeerMessage> messages_;
};

// The bytes liblo makes for a message or bundle, without a socket.
std::vector<std::uint8_t> libloSerialised(const PeerBundle& bundle);
std::vector<std::uint8_t> libloSerialised(const PeerMessage& message);

// An OSC server on 127.0.0.1 that a TCP client connects to and that sends
// it packets in liblo's coding, framed by this small peer itself (SLIP, or a
// big-endian length before each packet). Accepts one client at a time on a
// thread of its own; every member may be called from the test's thread.
class FramedOSCServer {
public:
    enum class Framing { packetLength, slip };

    explicit FramedOSCServer(Framing framing);
    ~FramedOSCServer();
    FramedOSCServer(const FramedOSCServer&) = delete;
    FramedOSCServer& operator=(const FramedOSCServer&) = delete;

    std::uint16_t port() const { return port_; }
    bool hasClient() const;
    // False without a client or when the write failed.
    bool send(const std::vector<std::uint8_t>& packet);

private:
    Framing framing_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
    mutable std::mutex mutex_;
    int client_ = -1;
};

} // namespace kestrin::test
