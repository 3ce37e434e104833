// JSON cue-feed intake on the network: Absolute datagrams (a current cue with
// its playbacks, a pending cue and input/output variables, each datagram a
// new state) sent by a child process to the feed's multicast group at a
// steady rate, read (a) by a bare loop that receives each with recvfrom,
// parses it with nlohmann::json and reads it into the same values, and (b) by
// the application's Absolute connection handler (socket, checked reader,
// decode, state). The two sides alternate, three rounds each. Prints the
// receiving process's CPU time per datagram and the ratio.
// Run inside a network namespace (loopback with a multicast route):
//   bench_CueFeedIntakeBench [rate per second] [seconds] [rounds]
#include "BenchSupport.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"
#include "foundation/MainQueue.h"

#include <QCoreApplication>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace kestrin;
using kestrin::bench::argument;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t feedPort = 56580;
constexpr const char* feedGroup = "236.14.14.14";

// What a controller sends; n makes each datagram a new state.
std::string datagram(int n) {
    nlohmann::ordered_json json;
    json["absoluteMotionControl"] = "AMC 2.4";
    json["currentCue"] = {{"number", std::to_string(n / 4) + ".5"}, {"label", "Flying in the moon " + std::to_string(n)}};
    for (int p = 1; p <= 4; ++p)
        json["currentCue"]["playback"][std::to_string(p)] = {{"state", (n + p) % 3 ? "running" : "stopped"}};
    json["pendingCue"] = {{"number", std::to_string(n / 4 + 1) + ".0"}, {"label", "Blackout"}};
    json["io"] = nlohmann::ordered_json::array();
    for (int v = 0; v < 4; ++v) json["io"].push_back({{"name", "gate " + std::to_string(v)}, {"enabled", ((n >> v) & 1) != 0}});
    return json.dump();
}

int sender(int rate, int seconds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    in_addr loopback{htonl(INADDR_LOOPBACK)};
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(feedPort);
    ::inet_pton(AF_INET, feedGroup, &to.sin_addr);
    std::vector<std::string> datagrams;
    for (int n = 0; n < 1024; ++n) datagrams.push_back(datagram(n));
    // Sent in steps of a millisecond, as many as are due.
    const auto start = Clock::now();
    const long long total = static_cast<long long>(rate) * seconds;
    long long sent = 0;
    while (sent < total) {
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const long long due = std::min(total, static_cast<long long>(elapsed * rate));
        for (; sent < due; ++sent) {
            const auto& d = datagrams[std::size_t(sent % 1024)];
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd);
    return 0;
}

// The CPU spent while the sender runs, and what count() says after.
struct Result {
    double cpuSeconds = 0;
    std::uint64_t datagrams = 0;
};
template <class Count>
Result measure(const char* self, int rate, int seconds, Count count) {
    const double cpu = bench::cpuWhileChildRuns(self, {"send", std::to_string(rate), std::to_string(seconds)});
    return {cpu, count()};
}

// The same values the handler's decode reads, with nlohmann alone.
AbsoluteCue plainCue(const nlohmann::json& value) {
    AbsoluteCue cue;
    cue.number = QString::fromStdString(value.at("number").get<std::string>());
    cue.label = QString::fromStdString(value.at("label").get<std::string>());
    if (const auto playback = value.find("playback"); playback != value.end() && !playback->is_null()) {
        AbsolutePlayback table;
        for (const auto& [name, member] : playback->items()) {
            const auto state = AbsolutePlaybackInfo::stateFromText(member.at("state").get<std::string>());
            if (const auto number = AbsoluteMessages::playbackNumber(name))
                table.playbacks.emplace_back(*number, AbsolutePlaybackInfo{state.value_or(AbsolutePlaybackInfo::State::stopped)});
        }
        cue.playback = std::move(table);
    }
    return cue;
}
AbsoluteInfo plainDecode(const nlohmann::json& json) {
    AbsoluteInfo info;
    info.absoluteMotionControl = QString::fromStdString(json.at("absoluteMotionControl").get<std::string>());
    info.currentCue = plainCue(json.at("currentCue"));
    if (const auto pending = json.find("pendingCue"); pending != json.end() && !pending->is_null())
        info.pendingCue = plainCue(*pending);
    if (const auto io = json.find("io"); io != json.end() && !io->is_null()) {
        std::vector<AbsoluteIOVariable> variables;
        for (const auto& element : *io)
            variables.push_back({QString::fromStdString(element.at("name").get<std::string>()), element.at("enabled").get<bool>()});
        info.io = std::move(variables);
    }
    return info;
}

Result bare(const char* self, int rate, int seconds) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
    const int big = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(feedPort);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ip_mreqn request{};
    ::inet_pton(AF_INET, feedGroup, &request.imr_multiaddr);
    request.imr_ifindex = int(if_nametoindex("lo"));
    ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    std::atomic<bool> running{true};
    std::atomic<std::uint64_t> received{0};
    AbsoluteInfo last;
    std::thread reader([&] {
        std::vector<char> buffer(65536);
        pollfd p{fd, POLLIN, 0};
        while (running.load()) {
            if (::poll(&p, 1, 100) <= 0) continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t n = 0;
            while ((n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size)) >= 0) {
                try {
                    last = plainDecode(nlohmann::json::parse(buffer.data(), buffer.data() + n));
                    received.fetch_add(1, std::memory_order_relaxed);
                } catch (const nlohmann::json::exception&) {
                }
            }
        }
    });
    const auto result = measure(self, rate, seconds, [&] { return received.load(); });
    running = false;
    reader.join();
    ::close(fd);
    if (last.currentCue.number.isEmpty()) fmt::print("bare loop read nothing\n");
    return result;
}

Result handlerSide(const char* self, int rate, int seconds) {
    auto connection = makeAbsoluteConnection();
    connection->setInterface(QStringLiteral("lo"));
    connection->setHostname(QString::fromLatin1(feedGroup));
    connection->setPort(feedPort);
    connection->setEnabled(true);
    auto handler = AbsoluteConnectionHandler::make(connection, nullptr, nullptr);
    handler->start();
    // The handler counts no accepted datagrams; the last cue read shows it read them.
    const auto result = measure(self, rate, seconds, [&] { return std::uint64_t(handler->refusedDatagramCount()); });
    const auto state = handler->state();
    if (!state.info) fmt::print("handler read nothing\n");
    handler->stop();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "send") return sender(std::atoi(argv[2]), std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    attachMainQueue();
    const int rate = argument(argc, argv, 1, 10000);
    const int seconds = argument(argc, argv, 2, 5);
    const int rounds = argument(argc, argv, 3, 3);
    const double sent = double(rate) * seconds;
    fmt::print("Absolute datagrams ({} bytes) at {}/s, {} s a side, {} rounds\n", datagram(1).size(), rate, seconds,
               rounds);
    for (int round = 1; round <= rounds; ++round) {
        const auto reference = bare(argv[0], rate, seconds);
        const auto handler = handlerSide(argv[0], rate, seconds);
        const double referenceUs = reference.cpuSeconds / sent * 1e6;
        const double handlerUs = handler.cpuSeconds / sent * 1e6;
        fmt::print("round {}: bare recvfrom + nlohmann {:6.2f} us/datagram ({} read) | handler {:6.2f} us/datagram "
                   "({} refused) | ratio {:.2f}\n",
                   round, referenceUs, reference.datagrams, handlerUs, handler.datagrams,
                   referenceUs > 0 ? handlerUs / referenceUs : 0);
    }
    return 0;
}
