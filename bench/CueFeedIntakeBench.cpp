// JSON cue-feed intake on the network: Absolute datagrams (a current cue with
// its playbacks, a pending cue and input/output variables, each datagram a
// new state) sent by a child process to the feed's multicast group at a
// steady rate, read (a) by bare loops that receive each with recvfrom, parse
// it with simdjson (the reference) or nlohmann::json and read it into the
// same values, and (b) by the application's Absolute connection handler
// (socket, checked reader, decode, state). The sides alternate, three rounds
// each. Prints the receiving process's CPU time per datagram and the ratio
// of the handler to each loop.
// Run inside a network namespace (loopback with a multicast route):
//   bench_CueFeedIntakeBench [rate per second] [seconds] [rounds] [sides: 0 all, 1 simdjson, 2 handler]
#include "BenchSupport.h"
#include "families/absolute/model/AbsoluteConnectionHandler.h"
#include "foundation/AllocatorSettings.h"
#include "foundation/MainQueue.h"

#include <QCoreApplication>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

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

// The same values again, with simdjson: a missing key or a wrong type throws
// simdjson_error, as nlohmann's at() and get() throw theirs.
QString plainText(simdjson::dom::element value) {
    const std::string_view text = value.get_string();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
AbsoluteCue simdCue(simdjson::dom::element value) {
    AbsoluteCue cue;
    cue.number = plainText(value["number"]);
    cue.label = plainText(value["label"]);
    simdjson::dom::element playback;
    if (!value["playback"].get(playback) && !playback.is_null()) {
        AbsolutePlayback table;
        for (const auto member : simdjson::dom::object(playback)) {
            const auto state = AbsolutePlaybackInfo::stateFromText(std::string_view(member.value["state"]));
            if (const auto number = AbsoluteMessages::playbackNumber(member.key))
                table.playbacks.emplace_back(*number, AbsolutePlaybackInfo{state.value_or(AbsolutePlaybackInfo::State::stopped)});
        }
        cue.playback = std::move(table);
    }
    return cue;
}
AbsoluteInfo simdDecode(simdjson::dom::element json) {
    AbsoluteInfo info;
    info.absoluteMotionControl = plainText(json["absoluteMotionControl"]);
    info.currentCue = simdCue(json["currentCue"]);
    simdjson::dom::element pending;
    if (!json["pendingCue"].get(pending) && !pending.is_null()) info.pendingCue = simdCue(pending);
    simdjson::dom::element io;
    if (!json["io"].get(io) && !io.is_null()) {
        std::vector<AbsoluteIOVariable> variables;
        for (const auto element : simdjson::dom::array(io))
            variables.push_back({plainText(element["name"]), bool(element["enabled"])});
        info.io = std::move(variables);
    }
    return info;
}

enum class Parser { nlohmann, simdjson };

Result bare(const char* self, int rate, int seconds, Parser parser) {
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
        // simdjson reads up to its padding past the end.
        std::vector<char> buffer(65536 + simdjson::SIMDJSON_PADDING);
        simdjson::dom::parser simd;
        pollfd p{fd, POLLIN, 0};
        while (running.load()) {
            if (::poll(&p, 1, 100) <= 0) continue;
            sockaddr_in from{};
            socklen_t size = sizeof from;
            ssize_t n = 0;
            while ((n = ::recvfrom(fd, buffer.data(), 65536, 0, reinterpret_cast<sockaddr*>(&from), &size)) >= 0) {
                try {
                    if (parser == Parser::simdjson)
                        last = simdDecode(simd.parse(buffer.data(), std::size_t(n), false));
                    else
                        last = plainDecode(nlohmann::json::parse(buffer.data(), buffer.data() + n));
                    received.fetch_add(1, std::memory_order_relaxed);
                } catch (const nlohmann::json::exception&) {
                } catch (const simdjson::simdjson_error&) {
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
    // As the program sets it up, before any thread runs.
    settleAllocator();
    QCoreApplication app(argc, argv);
    attachMainQueue();
    const int rate = argument(argc, argv, 1, 10000);
    const int seconds = argument(argc, argv, 2, 5);
    const int rounds = argument(argc, argv, 3, 3);
    const int sides = argc > 4 ? std::atoi(argv[4]) : 0;
    const double sent = double(rate) * seconds;
    fmt::print("Absolute datagrams ({} bytes) at {}/s, {} s a side, {} rounds\n", datagram(1).size(), rate, seconds,
               rounds);
    const auto perDatagram = [&](const Result& result) { return result.cpuSeconds / sent * 1e6; };
    for (int round = 1; round <= rounds; ++round) {
        Result simd, plain, handler;
        if (sides == 0 || sides == 1) simd = bare(argv[0], rate, seconds, Parser::simdjson);
        if (sides == 0) plain = bare(argv[0], rate, seconds, Parser::nlohmann);
        if (sides == 0 || sides == 2) handler = handlerSide(argv[0], rate, seconds);
        fmt::print("round {}: bare recvfrom + simdjson {:6.2f} us/datagram ({} read) | + nlohmann {:6.2f} us ({} read) "
                   "| handler {:6.2f} us/datagram ({} refused) | ratio to simdjson {:.2f}, to nlohmann {:.2f}\n",
                   round, perDatagram(simd), simd.datagrams, perDatagram(plain), plain.datagrams, perDatagram(handler),
                   handler.datagrams, simd.cpuSeconds > 0 ? handler.cpuSeconds / simd.cpuSeconds : 0,
                   plain.cpuSeconds > 0 ? handler.cpuSeconds / plain.cpuSeconds : 0);
    }
    return 0;
}
