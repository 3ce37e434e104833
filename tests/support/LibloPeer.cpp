#include "support/LibloPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kestrin::test {

namespace {

lo_timetag libloTag(const OSCTimeTag& tag) {
    lo_timetag out;
    out.sec = tag.seconds;
    out.frac = tag.fraction;
    return out;
}

lo_message makeMessage(const PeerMessage& message) {
    lo_message out = lo_message_new();
    lo_message_add_int32(out, message.value);
    return out;
}

lo_bundle makeBundle(const PeerBundle& bundle) {
    lo_bundle out = lo_bundle_new(libloTag(bundle.timeTag));
    for (const auto& message : bundle.messages) {
        lo_bundle_add_message(out, message.path.c_str(), makeMessage(message));
    }
    for (const auto& nested : bundle.bundles) {
        lo_bundle_add_bundle(out, makeBundle(nested));
    }
    return out;
}

int recordMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message, void* userData) {
    PeerMessage message{path, 0};
    if (argc > 0 && types[0] == 'i') {
        // Only 4-byte aligned: read as bytes.
        std::int32_t value = 0;
        std::memcpy(&value, argv[0], sizeof value);
        message.value = value;
    }
    static_cast<LibloTCPReceiver*>(userData)->record(std::move(message));
    return 0;
}

// A port no socket listens on now, as the kernel hands them out.
std::uint16_t freeTCPPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

LibloSender::LibloSender(Transport transport, std::uint16_t port) {
    const std::string portText = std::to_string(port);
    address_ = lo_address_new_with_proto(transport == Transport::udp ? LO_UDP : LO_TCP, "127.0.0.1", portText.c_str());
    if (transport == Transport::tcpSLIP) {
        lo_address_set_stream_slip(address_, 1);
    }
}

LibloSender::~LibloSender() { lo_address_free(address_); }

bool LibloSender::send(const PeerMessage& message) {
    lo_message out = makeMessage(message);
    const int result = lo_send_message(address_, message.path.c_str(), out);
    lo_message_free(out);
    return result >= 0;
}

bool LibloSender::send(const PeerBundle& bundle) {
    lo_bundle out = makeBundle(bundle);
    const int result = lo_send_bundle(address_, out);
    lo_bundle_free_recursive(out);
    return result >= 0;
}

std::string LibloSender::error() const {
    const char* text = lo_address_errstr(address_);
    return text ? text : "";
}

LibloTCPReceiver::LibloTCPReceiver() {
    // liblo picks its own ports from rand(), which every test process seeds
    // alike, so receivers of processes running side by side can share one.
    // The kernel's choice of a free port differs per call.
    const std::string port = std::to_string(freeTCPPort());
    server_ = lo_server_new_with_proto(port == "0" ? nullptr : port.c_str(), LO_TCP, nullptr);
    if (!server_) {
        return;
    }
    port_ = static_cast<std::uint16_t>(lo_server_get_port(server_));
    lo_server_add_method(server_, nullptr, nullptr, recordMessage, this);
    thread_ = std::thread([this] {
        while (running_.load()) {
            lo_server_recv_noblock(server_, 10);
        }
    });
}

LibloTCPReceiver::~LibloTCPReceiver() {
    running_ = false;
    if (thread_.joinable()) {
        thread_.join();
    }
    if (server_) {
        lo_server_free(server_);
    }
}

std::vector<PeerMessage> LibloTCPReceiver::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void LibloTCPReceiver::record(PeerMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

std::vector<std::uint8_t> libloSerialised(const PeerBundle& bundle) {
    lo_bundle out = makeBundle(bundle);
    std::size_t size = 0;
    void* data = lo_bundle_serialise(out, nullptr, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    std::free(data);
    lo_bundle_free_recursive(out);
    return bytes;
}

std::vector<std::uint8_t> libloSerialised(const PeerMessage& message) {
    lo_message out = makeMessage(message);
    std::size_t size = 0;
    void* data = lo_message_serialise(out, message.path.c_str(), nullptr, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    std::free(data);
    lo_message_free(out);
    return bytes;
}

FramedOSCServer::FramedOSCServer(Framing framing) : framing_(framing) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 4) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        while (running_) {
            timeval wait{0, 50000};
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener_, &set);
            if (::select(listener_ + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
            const int accepted = ::accept(listener_, nullptr, nullptr);
            if (accepted < 0) continue;
            std::lock_guard lock(mutex_);
            if (client_ >= 0) ::close(client_);
            client_ = accepted;
        }
    });
}

FramedOSCServer::~FramedOSCServer() {
    running_ = false;
    thread_.join();
    std::lock_guard lock(mutex_);
    if (client_ >= 0) ::close(client_);
    if (listener_ >= 0) ::close(listener_);
}

bool FramedOSCServer::hasClient() const {
    std::lock_guard lock(mutex_);
    return client_ >= 0;
}

bool FramedOSCServer::send(const std::vector<std::uint8_t>& packet) {
    std::vector<std::uint8_t> frame;
    if (framing_ == Framing::packetLength) {
        const std::uint32_t size = htonl(static_cast<std::uint32_t>(packet.size()));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&size);
        frame.assign(bytes, bytes + sizeof size);
        frame.insert(frame.end(), packet.begin(), packet.end());
    } else {
        constexpr std::uint8_t end = 0xC0, escape = 0xDB;
        frame.push_back(end);
        for (const auto byte : packet) {
            if (byte == end) {
                frame.insert(frame.end(), {escape, 0xDC});
            } else if (byte == escape) {
                frame.insert(frame.end(), {escape, 0xDD});
            } else {
                frame.push_back(byte);
            }
        }
        frame.push_back(end);
    }
    std::lock_guard lock(mutex_);
    if (client_ < 0) return false;
    return ::send(client_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

} // namespace kestrin::test
