#include "models/network/transport/UDPServer.h"

#include "foundation/AllocatorSettings.h"
#include "models/network/NetworkInterface.h"

#include <asio/ip/address_v4.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <span>
#include <mutex>

#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace kestrin {

namespace {

std::string describe(UDPServerError error, const std::string& group) {
    switch (error) {
    case UDPServerError::couldNotJoin: return "could not join multicast group " + group;
    case UDPServerError::isNotBound: return "the UDP server is not bound";
    case UDPServerError::multicastGroupNotJoined: return "the multicast group was not joined";
    }
    return "UDP server error";
}

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

void setIntOption(int fd, int level, int name, int value, const char* what) {
    if (::setsockopt(fd, level, name, &value, sizeof value) != 0) throwErrno(errno, what);
}

// A show network bursts: the system default buffer overflows while the
// queue is busy. Linux caps the ask at net.core.rmem_max; a refusal leaves
// the default, which still works.
void askForReceiveBuffer(int fd) {
    const int asked = UDPServer::receiveBufferSize;
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
}

} // namespace

UDPServerException::UDPServerException(UDPServerError error, std::string multicastGroup)
    : std::runtime_error(describe(error, multicastGroup)), error_(error), multicastGroup_(std::move(multicastGroup)) {}

// One opened socket. Each listen opens a new one with the next generation;
// completions of an older socket find themselves outdated and are ignored, so
// a restart can never be undone by the late close report of the socket
// it replaced.
//
// A wake-up takes what the kernel holds in batches of one recvmmsg each: a
// batch that comes back short has found the socket empty, so a burst costs
// one receive call per batch and the re-armed wait, not one call per
// datagram.
struct Socket {
    // Every slot holds the largest UDP payload, so no datagram is truncated.
    static constexpr std::size_t batch = 32;
    static constexpr std::size_t slotSize = 65536;
    // Slots start nine cache lines apart beyond their size: a burst's small
    // datagrams, each at the start of its slot, would otherwise all fall on
    // the same few sets of the core's data cache and push each other out.
    static constexpr std::size_t slotStride = slotSize + 9 * 64;
    // The system rounds the mapping up to whole pages, of whatever size.
    static constexpr std::size_t bufferBytes = batch * slotStride;

    Socket(const asio::any_io_executor& executor, std::uint64_t generation)
        : socket(executor), generation(generation), buffers(mapBuffers()) {
        for (std::size_t i = 0; i < batch; ++i) {
            vectors[i].iov_base = buffers + i * slotStride;
            vectors[i].iov_len = slotSize;
            headers[i].msg_hdr.msg_name = senders[i].data();
            headers[i].msg_hdr.msg_namelen = static_cast<socklen_t>(senders[i].capacity());
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
    }
    ~Socket() {
        if (detached >= 0) ::close(detached);
        ::munmap(buffers, bufferBytes);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Takes up to a batch without blocking: how many, or -1 with errno. The
    // kernel writes only the lengths and flags of the slots it fills, so
    // only those are set back: a wake-up for one datagram touches one slot.
    int receiveBatch(std::size_t wanted = batch) {
        for (std::size_t i = 0; i < filled; ++i) {
            headers[i].msg_hdr.msg_namelen = static_cast<socklen_t>(senders[i].capacity());
            headers[i].msg_hdr.msg_flags = 0;
            headers[i].msg_len = 0;
        }
        const int count = ::recvmmsg(fd(), headers.data(), static_cast<unsigned>(std::min(wanted, batch)),
                                     MSG_DONTWAIT, nullptr);
        filled = count > 0 ? static_cast<std::size_t>(count) : 0;
        for (int i = 0; i < count; ++i) {
            senders[i].resize(headers[i].msg_hdr.msg_namelen);
            if (i > 0 || headers[i].msg_len > firstPageBytes) backedBeyondFirstPage = true;
        }
        return count;
    }

    std::span<const std::uint8_t> datagram(std::size_t i) const {
        return {static_cast<const std::uint8_t*>(vectors[i].iov_base), headers[i].msg_len};
    }

    // Hands the pages datagrams filled back to the system, all but the first
    // slot's first page, which every wake-up uses: a flood, or one burst of
    // large datagrams, would otherwise leave the whole batch resident for as
    // long as the socket lives. Only between wake-ups: no slot then holds a
    // datagram still to deliver.
    void giveBackPages() {
        ::madvise(buffers + firstPageBytes, bufferBytes - firstPageBytes, MADV_DONTNEED);
        backedBeyondFirstPage = false;
    }

    // Resident bytes of the buffer, for tests.
    std::size_t residentBytes() const {
        // One entry for each page the mapping spans, the last one partly.
        std::vector<unsigned char> pages((bufferBytes + pageBytes() - 1) / pageBytes());
        if (::mincore(buffers, bufferBytes, pages.data()) != 0) return 0;
        return std::size_t(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; })) *
               pageBytes();
    }

    asio::ip::udp::socket socket;
    const std::uint64_t generation;
    bool closedByServer = false;
    // A mapping of its own, page aligned, so that its pages can be handed back.
    std::uint8_t* const buffers;
    std::array<iovec, batch> vectors{};
    std::array<mmsghdr, batch> headers{};
    std::array<asio::ip::udp::endpoint, batch> senders;
    std::size_t filled = 0; // slots the last receive filled
    bool backedBeyondFirstPage = false;
    std::shared_ptr<WorkItem> pendingGiveBack;
    // The drain the burst spacing put off; no wait is armed meanwhile.
    std::shared_ptr<WorkItem> spacedDrain;
    // The descriptor while taken out of the reactor, else -1.
    int detached = -1;

    int fd() { return detached >= 0 ? detached : socket.native_handle(); }
    bool isOpen() const { return detached >= 0 || socket.is_open(); }

    // Out of the reactor, which would otherwise wake for every datagram
    // that arrives; its pending wait, if any, completes as aborted.
    bool leaveReactor() {
        if (detached >= 0) return true;
        std::error_code ec;
        const int descriptor = socket.release(ec);
        if (ec) return false;
        detached = descriptor;
        return true;
    }
    // Back to the reactor to wait; false with errno when it refuses.
    bool rejoinReactor() {
        if (detached < 0) return true;
        std::error_code ec;
        socket.assign(asio::ip::udp::v4(), detached, ec);
        if (ec) {
            errno = ec.value();
            return false;
        }
        detached = -1;
        return true;
    }
    void close() {
        if (detached >= 0) ::close(std::exchange(detached, -1));
        std::error_code ignored;
        if (socket.is_open()) socket.close(ignored);
    }

private:
    static std::size_t pageBytes() { return std::size_t(::sysconf(_SC_PAGESIZE)); }
    static inline const std::size_t firstPageBytes = std::size_t(::sysconf(_SC_PAGESIZE));

    // Left untouched: the kernel backs only the pages datagrams fill.
    static std::uint8_t* mapBuffers() {
        void* mapped = ::mmap(nullptr, bufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(mapped);
    }
};

struct UDPServer::Impl : std::enable_shared_from_this<UDPServer::Impl> {
    std::shared_ptr<SerialQueue> queue;

    // Settings: stored by any thread, read by listen on the queue.
    mutable std::mutex settingsMutex;
    std::optional<std::string> interfaceName;
    std::atomic<std::uint16_t> port{0};
    std::atomic<bool> reusePort{false};

    // Snapshots of the queue's state for the getters: written on the queue,
    // and cleared at once by a close asked from elsewhere.
    std::atomic<bool> listening{false};
    std::atomic<int> boundPort{-1};
    mutable std::mutex groupsMutex;
    std::set<std::string> publishedGroups;

    // The server object handed to the delegate. Held around each delegate
    // call, so that a destructor on another thread can take it away without
    // waiting for the queue, only for a call already under way; recursive,
    // as a delegate may destroy its server from within the call.
    std::recursive_mutex ownerMutex;
    UDPServer* owner = nullptr;

    // Everything below is touched on the queue only.
    std::weak_ptr<UDPServerDelegate> delegate;
    std::set<std::string> joinedGroups;
    std::uint64_t generation = 0;
    std::shared_ptr<Socket> current;

    bool isCurrent(const std::shared_ptr<Socket>& socket) const { return socket == current; }
    // A closed socket stays current until its close report has run.
    bool isBound() const { return current && !current->closedByServer; }

    std::optional<std::string> storedInterface() const {
        std::lock_guard lock(settingsMutex);
        return interfaceName;
    }

    void publishGroups() {
        std::lock_guard lock(groupsMutex);
        publishedGroups = joinedGroups;
    }

    // What a closed server shows, before or after the queue has closed it.
    void publishClosed() {
        listening = false;
        boundPort = -1;
        std::lock_guard lock(groupsMutex);
        publishedGroups.clear();
    }

    // Inline when already on the queue, so that a restart there closes
    // before it listens again; posted from anywhere else.
    void onQueue(std::function<void(Impl&)> work) {
        if (queue->isCurrent()) {
            work(*this);
            return;
        }
        queue->async([self = shared_from_this(), work = std::move(work)] { work(*self); });
    }

    void listen(bool anyInterface) {
        if (isBound()) return;
        const auto interfaceName = storedInterface();
        const auto port = this->port.load();
        asio::ip::address_v4 bindAddress = asio::ip::address_v4::any();
        if (!anyInterface && interfaceName && !interfaceName->empty()) {
            const auto address = ipv4AddressOfInterface(*interfaceName);
            if (!address) throwErrno(ENODEV, "no IPv4 address on interface " + *interfaceName);
            std::error_code ec;
            bindAddress = asio::ip::make_address_v4(*address, ec);
            if (ec) throw std::system_error(ec, "interface address " + *address);
        }

        // Every datagram wakes it: on a queue of one thread, without the strand's hop.
        auto socket = std::make_shared<Socket>(queue->completionExecutor(), generation + 1);
        std::error_code ec;
        socket->socket.open(asio::ip::udp::v4(), ec);
        if (ec) throw std::system_error(ec, "open UDP socket");
        const int fd = socket->socket.native_handle();
        // Set before bind: several sockets may then share the port, each
        // receiving its own groups. SO_REUSEPORT would split unicast between them.
        if (reusePort) setIntOption(fd, SOL_SOCKET, SO_REUSEADDR, 1, "allow port reuse");
        // Otherwise a socket bound to the any-address receives every group that
        // any socket of the machine joined.
        setIntOption(fd, IPPROTO_IP, IP_MULTICAST_ALL, 0, "restrict multicast to joined groups");
        socket->socket.bind(asio::ip::udp::endpoint(bindAddress, port), ec);
        if (ec) {
            std::error_code ignored;
            socket->socket.close(ignored);
            throw std::system_error(ec); // the socket's own words
        }

        askForReceiveBuffer(fd);

        socket->socket.non_blocking(true, ec);
        if (ec) throw std::system_error(ec, "non-blocking UDP socket");

        generation = socket->generation;
        current = socket;
        const auto local = socket->socket.local_endpoint(ec);
        boundPort = ec ? -1 : static_cast<int>(local.port());
        listening = true;
        receive(socket);
    }

    // A bare wait for readiness: the wake-up's datagrams, the first among
    // them, then come in the drain's receive calls. A receive armed instead
    // would take the first datagram in a call of its own and, armed again,
    // try the empty socket once more: a system call each per wake-up, where
    // re-arming the wait costs one change of the registration.
    void receive(const std::shared_ptr<Socket>& socket) {
        socket->socket.async_wait(asio::ip::udp::socket::wait_read,
                                  queue->bind([self = shared_from_this(), socket](const std::error_code& ec) {
                                      self->readable(socket, ec);
                                  }));
    }

    void readable(const std::shared_ptr<Socket>& socket, const std::error_code& ec) {
        if (!isCurrent(socket)) return; // a replaced socket: nothing of it reaches the owner
        if (ec || socket->closedByServer || !socket->isOpen()) {
            std::optional<std::error_code> error;
            if (ec && ec != asio::error::operation_aborted) error = ec;
            closeAndReport(*socket, error);
            return;
        }
        // Take everything already queued in the kernel before waiting again:
        // one wake-up per burst, not per datagram, keeps the buffer from
        // overflowing when the queue is late. Order is kept. A cap leaves the
        // queue's other work a turn during a flood; what is left wakes the
        // wait again at once.
        std::optional<std::error_code> failure;
        std::size_t delivered = 0;
        for (std::size_t taken = 0; taken < maxDatagramsPerWakeUp && usable(socket);) {
            const std::size_t wanted = std::min(Socket::batch, maxDatagramsPerWakeUp - taken);
            const int count = socket->receiveBatch(wanted);
            if (count < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) failure = std::error_code(errno, std::system_category());
                break;
            }
            // The delegate may close or restart the server in the middle of a
            // batch: the rest of it belongs to a socket it no longer has.
            delivered += deliver(socket, static_cast<std::size_t>(count));
            if (static_cast<std::size_t>(count) < wanted) break; // the socket is empty
            taken += wanted;
        }
        // The wait may also wake for readiness an earlier drain already
        // took: that wake-up found nothing and is no burst.
        if (delivered > 0) finishBurst();
        if (usable(socket)) scheduleGiveBack(socket);
        if (failure && usable(socket)) {
            closeAndReport(*socket, failure);
            return;
        }
        // Closed by the delegate during the burst: no wait is pending whose
        // abort would bring the close report, so it is made here.
        if (isCurrent(socket) && (socket->closedByServer || !socket->isOpen())) {
            closeAndReport(*socket, std::nullopt);
            return;
        }
        // The delegate may have closed or restarted the server meanwhile.
        if (!usable(socket)) return;
        const auto spacing = std::chrono::microseconds(burstSpacingMicroseconds.load());
        if (delivered > 0 && spacing.count() > 0 && socket->leaveReactor()) {
            space(socket, spacing);
            return;
        }
        // Quiet, or never spaced: back to waiting for the next datagram.
        if (!socket->rejoinReactor()) {
            closeAndReport(*socket, std::error_code(errno, std::system_category()));
            return;
        }
        receive(socket);
    }

    // Out of the reactor, datagrams arriving now wake nothing: the next
    // drain comes after the spacing and takes them all at once.
    void space(const std::shared_ptr<Socket>& socket, std::chrono::microseconds spacing) {
        std::weak_ptr<Socket> weak = socket;
        socket->spacedDrain = queue->asyncAfter(spacing, [impl = weak_from_this(), weak] {
            const auto self = impl.lock();
            const auto socket = weak.lock();
            if (!self || !socket || !std::exchange(socket->spacedDrain, nullptr)) return;
            self->readable(socket, {});
        });
    }

    std::atomic<std::int64_t> burstSpacingMicroseconds{0};

    static constexpr std::size_t maxDatagramsPerWakeUp = 256;

    // Once a second at most, and a second after a flood's last burst.
    std::atomic<std::int64_t> giveBackDelayMicroseconds{1'000'000};

    void scheduleGiveBack(const std::shared_ptr<Socket>& socket) {
        if (!socket->backedBeyondFirstPage || socket->pendingGiveBack) return;
        std::weak_ptr<Socket> weak = socket;
        socket->pendingGiveBack = queue->asyncAfter(
            std::chrono::microseconds(giveBackDelayMicroseconds.load()), [impl = weak_from_this(), weak] {
                const auto self = impl.lock();
                const auto socket = weak.lock();
                if (!self || !socket) return;
                socket->pendingGiveBack.reset();
                if (!self->isCurrent(socket)) return;
                socket->giveBackPages();
                // What the datagrams' work made and freed on every queue
                // they reached goes back too, once the flood is over.
                giveBackFreedMemoryWhenQuiet(self->queue);
            });
    }

    bool usable(const std::shared_ptr<Socket>& socket) const {
        return isCurrent(socket) && !socket->closedByServer && socket->isOpen();
    }

    void closeAndReport(Socket& socket, const std::optional<std::error_code>& error) {
        socket.close();
        closed(error);
    }

    // Hands a batch over, the owner and the delegate taken once for it; the
    // delegate may close, restart or destroy the server at any datagram.
    // How many were handed over.
    std::size_t deliver(const std::shared_ptr<Socket>& socket, std::size_t count) {
        std::lock_guard lock(ownerMutex);
        if (!owner) return 0;
        const auto target = delegate.lock();
        if (!target) return 0;
        std::size_t slot = 0;
        for (; slot < count && owner && usable(socket); ++slot)
            target->didReceive(*owner, socket->datagram(slot), socket->senders[slot]);
        return slot;
    }

    void finishBurst() {
        std::lock_guard lock(ownerMutex);
        if (!owner) return;
        if (auto target = delegate.lock()) target->didFinishBurst(*owner);
    }

    // The close report of the current socket: once per socket.
    void closed(const std::optional<std::error_code>& error) {
        joinedGroups.clear();
        current.reset();
        publishClosed();
        std::lock_guard lock(ownerMutex);
        if (owner) {
            if (auto target = delegate.lock()) target->didClose(*owner, error);
        }
    }

    void close() noexcept {
        if (!isBound()) return;
        const auto groups = joinedGroups;
        for (const auto& group : groups) {
            try {
                leave(group);
            } catch (...) {
            }
        }
        current->closedByServer = true;
        current->close(); // the pending receive completes as aborted: the close report
        // Between spaced bursts no wait is pending whose abort would bring the
        // report: it follows on the queue all the same.
        if (const auto spaced = std::exchange(current->spacedDrain, nullptr)) {
            spaced->cancel();
            queue->async([self = shared_from_this(), socket = current] {
                self->readable(socket, asio::error::operation_aborted);
            });
        }
        joinedGroups.clear();
        // Published now, not at the report, so a listen right after binds again.
        publishClosed();
    }

    ip_mreqn membership(const std::string& group) const {
        std::error_code ec;
        const auto address = asio::ip::make_address_v4(group, ec);
        if (ec || !address.is_multicast()) throwErrno(EINVAL, "not an IPv4 multicast group: " + group);
        ip_mreqn request{};
        request.imr_multiaddr.s_addr = htonl(address.to_uint());
        request.imr_address.s_addr = htonl(INADDR_ANY);
        request.imr_ifindex = 0;
        const auto interfaceName = storedInterface();
        if (interfaceName && !interfaceName->empty()) {
            const auto index = interfaceIndex(*interfaceName);
            if (!index) throwErrno(ENODEV, "no interface " + *interfaceName);
            request.imr_ifindex = static_cast<int>(*index);
        }
        return request;
    }

    void join(const std::string& group) {
        if (!isBound()) throw UDPServerException(UDPServerError::isNotBound, group);
        if (joinedGroups.count(group)) return;
        const auto request = membership(group);
        if (::setsockopt(current->fd(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
            throwErrno(errno, "join multicast group " + group);
        joinedGroups.insert(group);
        publishGroups();
    }

    void leave(const std::string& group) {
        if (!isBound()) throw UDPServerException(UDPServerError::isNotBound, group);
        if (!joinedGroups.count(group)) throw UDPServerException(UDPServerError::multicastGroupNotJoined, group);
        const auto request = membership(group);
        if (::setsockopt(current->fd(), IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request) !=
            0)
            throwErrno(errno, "leave multicast group " + group);
        joinedGroups.erase(group);
        publishGroups();
    }
};

UDPServer::UDPServer(std::optional<std::string> interfaceName, std::uint16_t port,
                     std::weak_ptr<UDPServerDelegate> delegate, std::shared_ptr<SerialQueue> queue)
    : impl_(std::make_shared<Impl>()) {
    impl_->queue = queue ? std::move(queue) : SerialQueue::named(sharedQueueLabel);
    impl_->owner = this;
    impl_->delegate = std::move(delegate);
    impl_->interfaceName = std::move(interfaceName);
    impl_->port = port;
}

UDPServer::~UDPServer() {
    // Delegate calls pass this server: none may begin once it is gone.
    {
        std::lock_guard lock(impl_->ownerMutex);
        impl_->owner = nullptr;
    }
    close();
    impl_->onQueue([](Impl& impl) { impl.delegate.reset(); });
}

const std::shared_ptr<SerialQueue>& UDPServer::queue() const noexcept { return impl_->queue; }

void UDPServer::listen(bool anyInterface) {
    impl_->queue->sync([&] { impl_->listen(anyInterface); });
}

std::size_t UDPServer::receiveBufferResidentBytes() const {
    std::size_t bytes = 0;
    impl_->queue->sync([&] {
        if (impl_->current) bytes = impl_->current->residentBytes();
    });
    return bytes;
}

void UDPServer::setReceiveBufferGiveBackDelay(std::chrono::steady_clock::duration delay) {
    impl_->giveBackDelayMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(delay).count();
}

void UDPServer::setBurstSpacing(std::chrono::steady_clock::duration spacing) {
    impl_->burstSpacingMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(spacing).count();
}

std::chrono::microseconds UDPServer::burstSpacing() const {
    return std::chrono::microseconds(impl_->burstSpacingMicroseconds.load());
}

void UDPServer::close() noexcept {
    try {
        if (!impl_->queue->isCurrent()) impl_->publishClosed();
        impl_->onQueue([](Impl& impl) { impl.close(); });
    } catch (...) {
    }
}

void UDPServer::joinMulticastGroup(const std::string& group) {
    impl_->queue->sync([&] { impl_->join(group); });
}

void UDPServer::leaveMulticastGroup(const std::string& group) {
    impl_->queue->sync([&] { impl_->leave(group); });
}

void UDPServer::enablePortReuse() {
    impl_->reusePort = true;
    close();
}

bool UDPServer::isListening() const { return impl_->listening.load(); }

std::set<std::string> UDPServer::joinedMulticastGroups() const {
    std::lock_guard lock(impl_->groupsMutex);
    return impl_->publishedGroups;
}

bool UDPServer::reusePort() const { return impl_->reusePort.load(); }

std::optional<std::uint16_t> UDPServer::boundPort() const {
    const int port = impl_->boundPort.load();
    if (port < 0) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::optional<std::string> UDPServer::interface() const { return impl_->storedInterface(); }

void UDPServer::setInterface(std::optional<std::string> interfaceName) {
    {
        std::lock_guard lock(impl_->settingsMutex);
        impl_->interfaceName = std::move(interfaceName);
    }
    close();
}

std::uint16_t UDPServer::port() const { return impl_->port.load(); }

void UDPServer::setPort(std::uint16_t port) {
    impl_->port = port;
    close();
}

void UDPServer::setDelegate(std::weak_ptr<UDPServerDelegate> delegate) {
    impl_->onQueue([delegate = std::move(delegate)](Impl& impl) { impl.delegate = delegate; });
}

} // namespace kestrin
