// What the shared OSC transport base does for every family: the statuses it
// posts, the hooks it calls in between, and what reaches the family from the
// wire. A recording family stands in; sockets on loopback inside the test
// namespace.
#include "models/network/osc/OSCTransportHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "foundation/Log.h"
#include "foundation/LogDestination.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <thread>
#include <future>
#include <mutex>

namespace kestrin {
namespace {

using namespace std::chrono_literals;
using test::spinFor;
using test::spinUntil;
using Method = OSCTransportMethod;

const asio::ip::address loopback = asio::ip::make_address("127.0.0.1");

// Every status and hook as one line, in the order they happened.
class RecordingFamily : public OSCTransportHandler, public std::enable_shared_from_this<RecordingFamily> {
public:
    static std::shared_ptr<RecordingFamily> make(const OSCTransportSettings& settings) {
        std::shared_ptr<RecordingFamily> family(new RecordingFamily);
        family->attachTransportHandler(family);
        family->buildTransport(settings);
        return family;
    }

    using OSCTransportHandler::buildTransport;
    using OSCTransportHandler::startTransport;
    using OSCTransportHandler::stopTransport;
    using OSCTransportHandler::transportDiffersFrom;
    using OSCTransportHandler::setParseFailureSummaryInterval;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool waitForLines(std::size_t count) {
        return spinUntil([&] { return lines().size() >= count; }, 2s);
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

protected:
    void handleOSCMessage(const OSCMessage& message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message.address);
    }
    void postConnectionStatus(const ConnectionStatus& status) override { add("status " + plainText(status)); }
    void transportDidStartListening(const OSCConnectionTransport& transport) override {
        add("listening on " + std::to_string(transport.boundPort().value_or(0)));
    }
    void transportDidFailToStart(const std::exception& error) override {
        const auto* system = dynamic_cast<const std::system_error*>(&error);
        add("failed " + std::to_string(system ? system->code().value() : -1));
    }
    void clientDidConnect(const asio::ip::tcp::endpoint&) override { add("client came"); }
    void clientDidDisconnect(const asio::ip::tcp::endpoint&) override { add("client left"); }
    void didConnectToServer(const OSCConnectionTransport& transport) override {
        add("reached " + transport.settings().hostname.toStdString());
    }
    void didDisconnectFromServer(const OSCConnectionTransport&, const std::optional<std::error_code>& error,
                                 bool wasConnected) override {
        add(std::string(wasConnected ? "lost" : "not reached") + (error ? " with error" : ""));
    }

private:
    RecordingFamily()
        : OSCTransportHandler(SerialQueue::named("app.kestrinhq.Kestrin.OSCTransportHandlerTest"), true,
                              /*udpOnInterface=*/false) {}

    void add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> messages_;
};

OSCTransportSettings settings(Method method, std::int64_t port, QString interface = {}) {
    OSCTransportSettings s;
    s.method = method;
    s.port = port;
    s.interface = std::move(interface);
    s.hostname = "127.0.0.1";
    return s;
}

std::uint16_t freeTCPPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {loopback, 0});
    return probe.local_endpoint().port();
}

TEST(OSCTransportHandlerTest, UDPServerListensHandsOnWhatDecodesAndReleasesItsPortOnStop) {
    auto family = RecordingFamily::make(settings(Method::udp, 0));
    family->startTransport();
    ASSERT_TRUE(family->waitForLines(2));
    const auto port = family->udpServer()->boundPort();
    ASSERT_TRUE(port.has_value());
    EXPECT_EQ(family->lines(), (std::vector<std::string>{"listening on " + std::to_string(*port), "status listening"}));

    asio::io_context io;
    asio::ip::udp::socket peer(io, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    peer.send_to(asio::buffer(std::vector<std::uint8_t>{'/', 'b', 'a', 'd', 0}), {loopback, *port});
    peer.send_to(asio::buffer(encodeOSCPacket(OSCMessage{"/lone", {}})), {loopback, *port});
    peer.send_to(asio::buffer(encodeOSCPacket(OSCBundle{OSCTimeTag::immediate(), {OSCMessage{"/in/bundle", {}}}})),
                 {loopback, *port});
    ASSERT_TRUE(spinUntil([&] { return family->messages().size() == 2; }, 2s));
    EXPECT_EQ(family->messages(), (std::vector<std::string>{"/lone", "/in/bundle"}));

    family->stopTransport();
    EXPECT_FALSE(family->isTransportRunning());
    EXPECT_TRUE(spinUntil([&] {
        asio::ip::udp::socket probe(io, asio::ip::udp::v4());
        std::error_code ec;
        probe.bind({asio::ip::udp::v4(), *port}, ec);
        return !ec;
    }, 2s));
    // A close asked for is told as a stop without an error: the family
    // decides what its status shows.
    ASSERT_TRUE(family->waitForLines(3));
    spinFor(50ms);
    EXPECT_EQ(family->lines().size(), 3u);
    EXPECT_EQ(family->lines().back(), "status " + plainText(ConnectionStatus::disconnected()));
}

// Any sender can flood the port with bad datagrams. Data that is no OSC at
// all leaves no line, and a failure like the last one told is not told
// again; failures that alternate get one full line per kind, then a summary
// per interval and the rest at stop, so that the counts add up to what was
// sent while the log grows by a few lines only.
TEST(OSCTransportHandlerTest, BadDatagramsAreToldOncePerRunAndAlternatingOnesAreSummarised) {
    auto family = RecordingFamily::make(settings(Method::udp, 0));
    family->setParseFailureSummaryInterval(150ms);
    family->startTransport();
    ASSERT_TRUE(family->waitForLines(2));
    const auto port = family->udpServer()->boundPort();
    ASSERT_TRUE(port.has_value());
    const auto before = test::appLines().size();
    ASSERT_TRUE(Log::flush());
    const auto sizeBefore = std::filesystem::file_size(Log::logger().openFileHandlePath());

    asio::io_context io;
    asio::ip::udp::socket peer(io, asio::ip::udp::endpoint(loopback, 0));
    const std::vector<std::uint8_t> noOSC{'j', 'u', 'n', 'k'};
    const std::vector<std::uint8_t> malformed{'/', 'b', 'a', 'd'};   // an address without its end
    const std::vector<std::uint8_t> badSize{'/', 'b', 'a', 'd', '!'}; // not a multiple of four
    constexpr int rounds = 1000;
    for (int i = 0; i < rounds; ++i) {
        for (const auto* datagram : {&noOSC, &malformed, &malformed, &badSize})
            peer.send_to(asio::buffer(*datagram), {loopback, *port});
        if (i % 125 == 124) std::this_thread::sleep_for(50ms); // spread over more than one interval
    }
    peer.send_to(asio::buffer(encodeOSCPacket(OSCMessage{"/after", {}})), {loopback, *port});
    ASSERT_TRUE(spinUntil([&] { return family->messages().size() == 1; }, 3s));
    family->stopTransport();
    SerialQueue::named("app.kestrinhq.Kestrin.OSCTransportHandlerTest")->sync([] {});

    const auto lines = test::appLines();
    ASSERT_TRUE(Log::flush());
    const auto growth = std::filesystem::file_size(Log::logger().openFileHandlePath()) - sizeBefore;
    struct Run {
        std::string full;
        std::string tail;
        int fullLines = 0;
        int summaries = 0;
        std::uint64_t summarised = 0;
    };
    Run runs[] = {
        {"Failed to parse OSC message with error: the address, type tags or an argument run past the end",
         " more failures to parse OSC messages (malformed message) from 127.0.0.1"},
        {"Failed to parse OSC message with error: packet size 5 ",
         " more failures to parse OSC messages (bad size) from 127.0.0.1"},
    };
    int others = 0;
    for (std::size_t i = before; i < lines.size(); ++i) {
        const auto& line = lines[i];
        bool known = false;
        for (auto& run : runs) {
            if (line.find(run.full) != std::string::npos) {
                ++run.fullLines;
                known = true;
            }
            if (line.ends_with(run.tail)) {
                ++run.summaries;
                known = true;
                // The count stands right before the summary's text.
                const auto end = line.size() - run.tail.size();
                auto start = end;
                while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
                std::uint64_t count = 0;
                std::from_chars(line.data() + start, line.data() + end, count);
                run.summarised += count;
            }
        }
        if (!known && line.find("parse OSC") != std::string::npos) ++others;
    }
    for (const auto& run : runs) {
        SCOPED_TRACE(run.tail);
        EXPECT_EQ(run.fullLines, 1);
        EXPECT_GE(run.summaries, 2) << "one while the flood lasts, one at stop";
        // The repeat of the same failure right after it is not counted at all.
        EXPECT_EQ(run.summarised + 1, static_cast<std::uint64_t>(rounds));
    }
    EXPECT_EQ(others, 0) << "no line for what is no OSC at all";
    // A line per datagram would be several hundred kilobytes.
    EXPECT_LT(growth, 4096u);
}

TEST(OSCTransportHandlerTest, FailedStartsShowTheirReason) {
    struct Case {
        const char* name;
        OSCTransportSettings settings;
        std::vector<std::string> lines;
    };
    const std::string outOfRange =
        plainText(ConnectionStatus::disconnected(localized("NETWORK_MODEL_PORT_OUT_OF_RANGE_ERROR")));
    const std::string noDevice =
        plainText(ConnectionStatus::disconnected(QString::fromStdString(
            std::system_error(std::error_code(ENODEV, std::system_category()), "no IPv4 address on interface gone0")
                .what())));
    const Case cases[] = {
        // The family's failure hook is only for what the transport reports.
        {"port out of range", settings(Method::udp, 70000), {"status " + outOfRange}},
        {"negative port", settings(Method::tcpServer, -1), {"status " + outOfRange}},
        {"server on a vanished interface", settings(Method::tcpServer, 0, "gone0"),
         {"failed " + std::to_string(ENODEV), "status " + noDevice}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto family = RecordingFamily::make(c.settings);
        family->startTransport();
        ASSERT_TRUE(family->waitForLines(c.lines.size()));
        spinFor(20ms);
        EXPECT_EQ(family->lines(), c.lines);
        EXPECT_FALSE(family->isTransportRunning());
    }
}

TEST(OSCTransportHandlerTest, ClientTellsAFailedAttemptFromALostConnection) {
    const auto port = freeTCPPort();
    auto family = RecordingFamily::make(settings(Method::tcpClient, port));
    family->startTransport();
    ASSERT_TRUE(family->waitForLines(2));
    auto lines = family->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("status disconnected(Optional(", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "not reached with error");

    asio::io_context io;
    asio::ip::tcp::acceptor console(io, {loopback, port});
    family->startTransport();
    asio::ip::tcp::socket accepted(io);
    console.accept(accepted);
    ASSERT_TRUE(family->waitForLines(4));
    lines = family->lines();
    EXPECT_EQ(lines[2], "reached 127.0.0.1");
    EXPECT_EQ(lines[3], "status connected");
    EXPECT_TRUE(spinUntil([&] { return family->isTransportRunning(); }, 1s));

    accepted.close();
    ASSERT_TRUE(family->waitForLines(6));
    lines = family->lines();
    EXPECT_EQ(lines[4], "status disconnected(nil)");
    EXPECT_EQ(lines[5], "lost");
    EXPECT_FALSE(family->isTransportRunning());
}

TEST(OSCTransportHandlerTest, ServerClientsReachTheFamilyWithoutAStatus) {
    auto family = RecordingFamily::make(settings(Method::tcpServer, 0));
    family->startTransport();
    ASSERT_TRUE(family->waitForLines(2));
    const auto port = family->tcpServer()->boundPort();
    ASSERT_TRUE(port.has_value());

    asio::io_context io;
    asio::ip::tcp::socket peer(io);
    peer.connect({loopback, *port});
    ASSERT_TRUE(family->waitForLines(3));
    peer.close();
    ASSERT_TRUE(family->waitForLines(4));
    spinFor(20ms);
    EXPECT_EQ(family->lines(), (std::vector<std::string>{"listening on " + std::to_string(*port), "status listening",
                                                         "client came", "client left"}));

    // A start still queued when its transport is replaced does nothing.
    EXPECT_TRUE(family->transportDiffersFrom(settings(Method::udp, *port)));
    EXPECT_FALSE(family->transportDiffersFrom(settings(Method::tcpServer, 0)));
    std::promise<void> release;
    SerialQueue::named("app.kestrinhq.Kestrin.OSCTransportHandlerTest")->async(
        [done = release.get_future().share()] { done.wait(); });
    family->startTransport();
    family->stopTransport();
    family->buildTransport(settings(Method::udp, 0));
    release.set_value();
    spinFor(50ms);
    EXPECT_EQ(family->lines().size(), 4u);
    ASSERT_NE(family->udpServer(), nullptr);
    EXPECT_FALSE(family->isTransportRunning());
}

} // namespace
} // namespace kestrin
