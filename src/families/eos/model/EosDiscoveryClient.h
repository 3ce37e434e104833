#pragma once

#include "foundation/SerialQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace kestrin {

// Sends the discovery request out of one host interface to a destination
// (the interface's broadcast address).
//
// Threads: the socket lives on the given queue, where send runs; the
// destination is kept under a mutex, so the main thread reads and changes it
// without waiting on the queue.
class EosDiscoveryClient {
public:
    EosDiscoveryClient(std::optional<std::string> interfaceName, std::string host, std::uint16_t port,
                       std::shared_ptr<SerialQueue> queue);
    ~EosDiscoveryClient();
    EosDiscoveryClient(const EosDiscoveryClient&) = delete;
    EosDiscoveryClient& operator=(const EosDiscoveryClient&) = delete;

    const std::optional<std::string>& interface() const noexcept { return interfaceName_; }
    std::string host() const;
    void setHost(std::string host);

    // On the queue. Opens the socket at first use (broadcast allowed, tied to
    // the interface); false when it cannot be opened or the datagram not sent.
    // Never blocks: a full send buffer is a failed send.
    bool send(std::span<const std::uint8_t> datagram);

private:
    bool open();

    const std::optional<std::string> interfaceName_;
    const std::uint16_t port_;
    const std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex hostMutex_;
    std::string host_;
    struct Socket;
    std::unique_ptr<Socket> socket_; // on the queue
};

} // namespace kestrin
