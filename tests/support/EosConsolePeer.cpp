/*
 * Runs a TCP server for two OSC links on a background thread that lives as long as the object,
 * while test code calls in from its own thread. The thread polls the listeners and clients, cuts
 * the incoming bytes into packets, decodes them with liblo, records them and sends the automatic
 * replies. Outgoing messages go the other way: serialised, framed for their link, then written to
 * its clients. One non-recursive mutex guards the sockets, the records and the prepared reports,
 * so code that already holds it must not call a public method that locks. A pipe interrupts the
 * poll whenever the set of sockets changes.
 */
#include "support/EosConsolePeer.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace kestrin::test {

namespace {

// A frame ends with slipEnd, so that byte and slipEsc itself travel inside a packet as two-byte
// escapes.
constexpr std::uint8_t slipEnd = 0xC0;
constexpr std::uint8_t slipEsc = 0xDB;
constexpr std::uint8_t slipEscEnd = 0xDC;
constexpr std::uint8_t slipEscEsc = 0xDD;

// Returns a listening descriptor that the caller must close, or -1 with nothing left open.
int listenOn(const std::string& address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Lets the port be bound again while connections from an earlier listen are still winding down
    // in TCP, which matters when a test closes the peer and reopens it on the same address.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Builds one unframed OSC packet. A variant holds a single alternative, so just one of the three
// tests adds something for each argument, and the order of the arguments is kept.
std::vector<std::uint8_t> serialise(const std::string& path, const std::vector<EosConsolePeer::Argument>& arguments) {
    lo_message message = lo_message_new();
    for (const auto& argument : arguments) {
        if (const auto* i = std::get_if<std::int32_t>(&argument)) lo_message_add_int32(message, *i);
        if (const auto* f = std::get_if<float>(&argument)) lo_message_add_float(message, *f);
        if (const auto* s = std::get_if<std::string>(&argument)) lo_message_add_string(message, s->c_str());
    }
    std::size_t size = 0;
    // Given a null buffer, liblo allocates one of the right size, which has to be released with
    // free once it has been copied.
    void* bytes = lo_message_serialise(message, path.c_str(), nullptr, &size);
    std::vector<std::uint8_t> out(static_cast<std::uint8_t*>(bytes), static_cast<std::uint8_t*>(bytes) + size);
    std::free(bytes);
    lo_message_free(message);
    return out;
}

} // namespace

std::string EosConsolePeer::uniqueLoopbackAddress() {
    static std::atomic<int> next{1};
    const auto pid = static_cast<unsigned>(::getpid());
    const int n = next++;
    return "127." + std::to_string(1 + pid % 250) + "." + std::to_string((pid / 250) % 250) + "." +
           std::to_string(1 + n % 250);
}

EosConsolePeer::EosConsolePeer(std::string address, std::uint16_t mainPort, Framing mainFraming,
                               Framing controlsFraming)
    : address_(std::move(address)), mainPort_(mainPort), mainFraming_(mainFraming), controlsFraming_(controlsFraming) {
    // Non-blocking at both ends: the reader can drain until nothing is left, and a writer never
    // stalls on a full pipe. If the pipe can't be made, both ends stay -1, poll ignores the
    // negative descriptor, and changes are picked up at the next poll timeout instead.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    // Started last, because run() uses the pipe straight away. The listeners are still -1, so no
    // client can connect before listen().
    thread_ = std::thread([this] { run(); });
}

// The flag is cleared before the wake-up, so the thread leaves its loop on waking. The pipe is
// closed only after the join, since the thread polls and reads it until then.
EosConsolePeer::~EosConsolePeer() {
    running_ = false;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    thread_.join();
    close();
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
}

bool EosConsolePeer::listen() {
    std::lock_guard lock(mutex_);
    // A listener that is already open is kept, so a repeated call binds just what is missing. If
    // one port fails the other stays open, and a later call tries the failed one again.
    if (listeners_[0] < 0) listeners_[0] = listenOn(address_, mainPort_);
    if (listeners_[1] < 0) listeners_[1] = listenOn(address_, controlsPort);
    // The thread may be waiting on a set without the new listeners; the byte makes it build a new
    // one.
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    return listeners_[0] >= 0 && listeners_[1] >= 0;
}

void EosConsolePeer::close() {
    std::lock_guard lock(mutex_);
    for (int& fd : listeners_) {
        if (fd >= 0) ::close(fd);
        // Marks the slot free, so that listen() binds it again and a second close() does nothing.
        fd = -1;
    }
    for (auto& connection : connections_) ::close(connection.fd);
    connections_.clear();
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

void EosConsolePeer::dropClients(Link link) {
    std::lock_guard lock(mutex_);
    // The predicate closes each descriptor as it selects the entry, so no removed connection
    // leaves its socket open.
    std::erase_if(connections_, [&](const Connection& connection) {
        if (connection.link != link) return false;
        ::close(connection.fd);
        return true;
    });
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
}

bool EosConsolePeer::hasClient(Link link) const {
    std::lock_guard lock(mutex_);
    return std::any_of(connections_.begin(), connections_.end(), [&](const Connection& c) { return c.link == link; });
}

// Hands out a copy, so the test can walk through it while the thread goes on recording.
std::vector<EosConsolePeer::Received> EosConsolePeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> EosConsolePeer::receivedPaths(Link link) const {
    std::vector<std::string> paths;
    // The lock is held only inside received(); the loop runs over the returned copy.
    for (const auto& message : received())
        if (message.link == link) paths.push_back(message.path);
    return paths;
}

void EosConsolePeer::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool EosConsolePeer::send(Link link, const std::string& path, const std::vector<Argument>& arguments) {
    return writeToLink(link, frame(link, serialise(path, arguments)));
}

bool EosConsolePeer::sendShowName(Link link, const std::string& name) {
    return send(link, "/eos/out/show/name", {name});
}

namespace {
std::vector<EosConsolePeer::Argument> cueArguments(const std::string& cueText, const std::string& label,
                                                   const std::string& note, std::int32_t duration,
                                                   std::int32_t remaining) {
    // Index, cue text, label, note, two values this side does not read, duration, remaining.
    return {std::int32_t{0}, cueText, label, note, std::int32_t{0}, std::int32_t{0}, duration, remaining};
}
// List 5 gives "/eos/out/cuelist/1005/0".
std::string cueReportPath(std::int64_t list) { return "/eos/out/cuelist/" + std::to_string(list + 1000) + "/0"; }
} // namespace

// Prepares the answer in advance: for list 1 it waits for the path
// "/eos/cuelist/1001/config/1/0/0". The report is framed here, so receivedPacket() only has to
// write the bytes. Reports add up: registering a list twice sends both, in the order they were
// registered.
void EosConsolePeer::reportCueOnSubscribe(std::int64_t list, const std::string& cueText, const std::string& label,
                                          const std::string& note, std::int32_t duration, std::int32_t remaining) {
    const std::string bank = std::to_string(list + 1000);
    const std::string subscription = "/eos/cuelist/" + bank + "/config/" + std::to_string(list) + "/0/0";
    auto report = frame(Link::main, serialise(cueReportPath(list), cueArguments(cueText, label, note, duration, remaining)));
    std::lock_guard lock(mutex_);
    subscribeReports_.emplace_back(subscription, std::move(report));
}

bool EosConsolePeer::sendCue(std::int64_t list, const std::string& cueText, const std::string& label,
                             const std::string& note, std::int32_t duration, std::int32_t remaining) {
    return send(Link::main, cueReportPath(list), cueArguments(cueText, label, note, duration, remaining));
}

bool EosConsolePeer::sendBytes(Link link, const std::vector<std::uint8_t>& bytes, bool framed) {
    return writeToLink(link, framed ? frame(link, bytes) : bytes);
}

// Turns a packet into the bytes that go on the wire; takeFrames() is the reverse.
std::vector<std::uint8_t> EosConsolePeer::frame(Link link, const std::vector<std::uint8_t>& packet) const {
    std::vector<std::uint8_t> out;
    if (framing(link) == Framing::packetLength) {
        const auto size = static_cast<std::uint32_t>(packet.size());
        out.resize(4 + packet.size());
        // Most significant byte first: a packet of 300 bytes is preceded by 00 00 01 2C.
        for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (24 - 8 * i));
        std::copy(packet.begin(), packet.end(), out.begin() + 4);
        return out;
    }
    // An end byte goes in front as well as behind. The packet 01 C0 DB becomes C0 01 DB DC DB DD
    // C0.
    out.push_back(slipEnd);
    for (const auto byte : packet) {
        if (byte == slipEnd) {
            out.push_back(slipEsc);
            out.push_back(slipEscEnd);
        } else if (byte == slipEsc) {
            out.push_back(slipEsc);
            out.push_back(slipEscEsc);
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(slipEnd);
    return out;
}

// Writes to every client of the link and returns true when at least one of them took all the
// bytes. A client whose write fails stays in the list until readFrom() sees its connection end.
bool EosConsolePeer::writeToLink(Link link, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    bool sent = false;
    for (const auto& connection : connections_) {
        if (connection.link != link) continue;
        std::size_t done = 0;
        while (done < bytes.size()) {
            // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
            // to a closed connection into an error, where SIGPIPE would end the test process.
            const auto n = ::send(connection.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        sent = sent || done == bytes.size();
    }
    return sent;
}

// Each round copies the descriptors under the lock, polls without it so that the test's calls can
// get in, and then handles what is ready. Descriptors can therefore be closed between the copy and
// their handling, which is why the handlers look them up again.
void EosConsolePeer::run() {
    while (running_) {
        std::vector<pollfd> fds;
        std::vector<std::pair<int, int>> roles; // listener link index, or -1 for a client
        {
            std::lock_guard lock(mutex_);
            fds.push_back({wake_[0], POLLIN, 0});
            // The role -2 marks the wake pipe.
            roles.emplace_back(-2, 0);
            for (int i = 0; i < 2; ++i) {
                if (listeners_[i] < 0) continue;
                fds.push_back({listeners_[i], POLLIN, 0});
                roles.emplace_back(i, 0);
            }
            for (const auto& connection : connections_) {
                fds.push_back({connection.fd, POLLIN, 0});
                roles.emplace_back(-1, 0);
            }
        }
        // The timeout of 200 milliseconds limits how long a change goes unnoticed when there is no
        // wake pipe.
        if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (roles[i].first == -2) {
                char drain[64];
                while (::read(wake_[0], drain, sizeof drain) > 0) {
                }
            } else if (roles[i].first >= 0) {
                acceptOn(fds[i].fd, roles[i].first == 0 ? Link::main : Link::controls);
            } else {
                std::lock_guard lock(mutex_);
                // The test may have dropped this client since the poll, so it is looked up again
                // under the lock.
                const auto found = std::find_if(connections_.begin(), connections_.end(),
                                                [&](const Connection& c) { return c.fd == fds[i].fd; });
                if (found != connections_.end()) readFrom(*found);
            }
        }
    }
}

void EosConsolePeer::acceptOn(int listener, Link link) {
    std::lock_guard lock(mutex_);
    // Skips a listener that close() has shut, or that was replaced, since the poll returned.
    if (listener != listeners_[link == Link::main ? 0 : 1]) return;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    connections_.push_back({fd, link, {}});
}

// With the mutex held.
void EosConsolePeer::readFrom(Connection& connection) {
    std::uint8_t chunk[4096];
    // Must not wait for data, because the mutex is held and the test's calls would wait too.
    const auto n = ::recv(connection.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n <= 0) {
        const int fd = connection.fd;
        ::close(fd);
        // This destroys the element that the parameter refers to, so the descriptor was copied
        // first and nothing may use the connection afterwards.
        std::erase_if(connections_, [&](const Connection& c) { return c.fd == fd; });
        return;
    }
    connection.buffer.insert(connection.buffer.end(), chunk, chunk + n);
    takeFrames(connection);
}

// Takes every complete packet off the front of the buffer and leaves an unfinished one for the
// next read, as TCP may split or join packets anywhere.
void EosConsolePeer::takeFrames(Connection& connection) {
    auto& buffer = connection.buffer;
    if (framing(connection.link) == Framing::packetLength) {
        while (buffer.size() >= 4) {
            const std::uint32_t size = (std::uint32_t{buffer[0]} << 24) | (std::uint32_t{buffer[1]} << 16) |
                                       (std::uint32_t{buffer[2]} << 8) | std::uint32_t{buffer[3]};
            // With a length of 300, nothing is taken until 304 bytes are there.
            if (buffer.size() < 4 + std::size_t{size}) return;
            receivedPacket(connection.link, buffer.data() + 4, size);
            buffer.erase(buffer.begin(), buffer.begin() + 4 + size);
        }
        return;
    }
    while (true) {
        // An end byte at the very front opens a frame, so the search for the closing one starts
        // behind it. In C0 01 C0 the match is the last byte, and the packet is 01.
        const auto end = std::find(buffer.begin() + (buffer.empty() || buffer.front() != slipEnd ? 0 : 1), buffer.end(),
                                   slipEnd);
        if (end == buffer.end()) return;
        std::vector<std::uint8_t> packet;
        for (auto it = buffer.begin(); it != end; ++it) {
            if (*it == slipEnd) continue;
            if (*it == slipEsc && it + 1 != end) {
                ++it;
                packet.push_back(*it == slipEscEnd ? slipEnd : slipEsc);
            } else {
                packet.push_back(*it);
            }
        }
        buffer.erase(buffer.begin(), end + 1);
        // Two end bytes in a row enclose nothing and are dropped.
        if (!packet.empty()) receivedPacket(connection.link, packet.data(), packet.size());
    }
}

// With the mutex held.
void EosConsolePeer::receivedPacket(Link link, const std::uint8_t* data, std::size_t size) {
    // liblo takes a non-const buffer, so it works on a copy.
    std::vector<std::uint8_t> copy(data, data + size);
    int result = 0;
    lo_message message = lo_message_deserialise(copy.data(), copy.size(), &result);
    if (!message) return;
    // An OSC message begins with its path, ended by a zero byte, so the start of the packet can be
    // read as a C string.
    Received received{link, reinterpret_cast<const char*>(copy.data()), {}};
    const char* types = lo_message_get_types(message);
    lo_arg** argv = lo_message_get_argv(message);
    for (int i = 0; i < lo_message_get_argc(message); ++i) {
        switch (types[i]) {
        case 'i': received.arguments.emplace_back(argv[i]->i); break;
        case 'f': received.arguments.emplace_back(argv[i]->f); break;
        case 's': received.arguments.emplace_back(std::string(&argv[i]->s)); break;
        // Arguments of other types are left out, so the later ones move up in the recorded list.
        default: break;
        }
    }
    lo_message_free(message);
    const bool ping = received.path == "/eos/ping";
    // The arguments and the path are copied because the record is moved away before the replies
    // need them.
    std::vector<Argument> replyArguments = received.arguments;
    const std::string path = received.path;
    received_.push_back(std::move(received));
    if (link == Link::main) {
        // Replies go to every client of the link, not just the one that asked. They are written
        // directly, since writeToLink() would lock the mutex that is already held.
        for (const auto& [subscription, report] : subscribeReports_) {
            if (subscription != path) continue;
            for (const auto& connection : connections_)
                if (connection.link == link) (void)!::send(connection.fd, report.data(), report.size(), MSG_NOSIGNAL);
        }
    }
    if (!ping || !answersPings_) return;
    // The console echoes the ping's arguments under its reply prefix.
    const auto reply = frame(link, serialise("/eos/out/ping", replyArguments));
    for (const auto& connection : connections_) {
        if (connection.link == link) (void)!::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
}

} // namespace kestrin::test
