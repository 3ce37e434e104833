#pragma once

#include <lo/lo.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrin::test {

// A fake DiGiCo console on liblo (an OSC implementation independent of
// ours), written from the console's message tables: it listens on a port of
// the system's choice, answers the queries it knows on 127.0.0.1 at the
// reply port (the configured one, not the sender's), pushes changes as the
// console does, and can fall silent and come back. Its state is guarded:
// tests change it from the main thread while liblo's thread answers.
class DiGiCoConsolePeer {
public:
    struct Channel {
        std::string name;
        float decibels = 0.0f;
        bool muted = false;
        bool soloed = false;
    };
    struct Received {
        std::string path;
        std::string types;
        std::optional<std::int32_t> argument;
        std::chrono::steady_clock::time_point at;
    };
    // Bus raw names as the console spells them.
    static const std::vector<std::string>& busNames();

    explicit DiGiCoConsolePeer(std::uint16_t replyPort);
    ~DiGiCoConsolePeer();
    DiGiCoConsolePeer(const DiGiCoConsolePeer&) = delete;
    DiGiCoConsolePeer& operator=(const DiGiCoConsolePeer&) = delete;

    std::uint16_t port() const { return port_; }

    // A console of the given inputs (named "Input n", at -10 dB), 8 of every
    // output bus, and snapshots 1 to 3 with snapshot 1 current.
    void fill(std::int64_t inputs);
    void setName(std::string name);
    void setSession(std::string session);
    void setCount(const std::string& bus, std::int64_t count);
    void setSilent(bool silent);
    // Channels whose mute is not answered, the first `times` it is asked
    // (a lossy console), or never.
    void withholdMute(const std::string& bus, std::int64_t number, int times = -1);
    // Buses whose count is never answered.
    void withholdCount(const std::string& bus);

    // Changes the console and tells it unasked, as the console does.
    void rename(const std::string& bus, std::int64_t number, const std::string& name);
    void moveFader(const std::string& bus, std::int64_t number, float decibels);
    void recall(std::int32_t index);
    // Changes without telling: the console fell out of step with the mirror.
    void changeQuietly(const std::string& bus, std::int64_t number, const std::string& name);

    std::vector<Received> received() const;
    void clearReceived();
    std::size_t countReceived(const std::string& path) const;

    // Sends any message to the reply port (for hostile replies).
    void sendRaw(lo_message message, const std::string& path);

    // liblo's thread.
    void handle(const char* path, const char* types, lo_arg** argv, int argc);

private:
    void reply(const std::string& path, lo_message message);
    void answer(const std::vector<std::string>& parts, std::optional<std::int32_t> argument);

    lo_server_thread server_ = nullptr;
    lo_address replyTo_ = nullptr;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::mutex sendMutex_;
    bool silent_ = false;
    std::string name_ = "SD12";
    std::string session_ = "Show.session";
    std::int32_t currentSnapshot_ = 1;
    std::map<std::int32_t, std::pair<std::int32_t, std::string>> snapshots_;
    std::map<std::string, std::int64_t> counts_;
    std::map<std::pair<std::string, std::int64_t>, Channel> channels_;
    std::map<std::pair<std::string, std::int64_t>, int> withheldMutes_;
    std::set<std::string> withheldCounts_;
    std::vector<Received> received_;
};

} // namespace kestrin::test
