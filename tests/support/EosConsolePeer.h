#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace kestrin::test {

// A simulated Eos console, written from the message tables of the console's
// OSC interface: it serves the main link and the controls link (3032) over
// TCP on one loopback address, each in its own framing (a big-endian length
// before every packet, or SLIP), records what the application sends, answers
// pings and sends show names, cue-list reports, log messages and commands.
// OSC coding is liblo's, the framing our own small one, so nothing is shared
// with the application's transport. Polled on a thread of its own; every
// member may be called from the test's thread.
class EosConsolePeer {
public:
    enum class Framing { packetLength, slip };
    enum class Link { main, controls };
    using Argument = std::variant<std::int32_t, float, std::string>;

    struct Received {
        Link link;
        std::string path;
        std::vector<Argument> arguments;
    };

    static constexpr std::uint16_t controlsPort = 3032;

    // A loopback address of this process's own (127.x.y.z), so that peers of
    // tests running side by side never share the console's fixed ports.
    static std::string uniqueLoopbackAddress();

    EosConsolePeer(std::string address, std::uint16_t mainPort, Framing mainFraming, Framing controlsFraming);
    ~EosConsolePeer();
    EosConsolePeer(const EosConsolePeer&) = delete;
    EosConsolePeer& operator=(const EosConsolePeer&) = delete;

    // Binds both ports (again after close); false when a bind failed.
    bool listen();
    // Drops every client and stops listening: the console is gone.
    void close();
    // Drops the clients of one link and keeps listening.
    void dropClients(Link link);

    const std::string& address() const { return address_; }
    bool hasClient(Link link) const;
    std::vector<Received> received() const;
    std::vector<std::string> receivedPaths(Link link) const;
    void clearReceived();
    // Ping replies ("/eos/out/ping" with the ping's text) are on by default.
    void setAnswersPings(bool answers) { answersPings_ = answers; }

    // False when the link has no client.
    bool send(Link link, const std::string& path, const std::vector<Argument>& arguments);
    bool sendShowName(Link link, const std::string& name = "Gala");
    // A cue-list bank report of list N (bank N + 1000): the cue text is the
    // number, a space and a word, as the console writes it.
    bool sendCue(std::int64_t list, const std::string& cueText, const std::string& label, const std::string& note,
                 std::int32_t duration, std::int32_t remaining);
    // From now on every subscription of the list on the main link is answered
    // at once with this cue, as a console reports its current cue.
    void reportCueOnSubscribe(std::int64_t list, const std::string& cueText, const std::string& label,
                              const std::string& note, std::int32_t duration, std::int32_t remaining);
    // Raw bytes, framed as the link frames them (or not at all).
    bool sendBytes(Link link, const std::vector<std::uint8_t>& bytes, bool framed = true);

private:
    struct Connection {
        int fd = -1;
        Link link;
        std::vector<std::uint8_t> buffer;
    };
    void run();
    void acceptOn(int listener, Link link);
    void readFrom(Connection& connection);
    void takeFrames(Connection& connection);
    void receivedPacket(Link link, const std::uint8_t* data, std::size_t size);
    Framing framing(Link link) const { return link == Link::main ? mainFraming_ : controlsFraming_; }
    std::vector<std::uint8_t> frame(Link link, const std::vector<std::uint8_t>& packet) const;
    bool writeToLink(Link link, const std::vector<std::uint8_t>& bytes);

    const std::string address_;
    const std::uint16_t mainPort_;
    const Framing mainFraming_;
    const Framing controlsFraming_;
    std::atomic<bool> answersPings_{true};
    std::atomic<bool> running_{true};

    mutable std::mutex mutex_;
    int listeners_[2] = {-1, -1};
    std::vector<Connection> connections_;
    std::vector<Received> received_;
    // Subscription path -> the framed cue report that answers it.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> subscribeReports_;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace kestrin::test
