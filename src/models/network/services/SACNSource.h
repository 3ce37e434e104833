#pragma once

#include "foundation/SerialQueue.h"

#include <QUuid>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrin {

struct SACNSourceError {
    enum class Kind { alreadyStarted, universeExists, noSuchUniverse, slotOutOfRange, priorityOutOfRange, socket };
    Kind kind;
    std::string description;
};

// What one universe transmits: levels and per-slot priorities are padded with
// 0 to 512 slots; no per-slot priorities means none are sent.
struct SACNSourceUniverse {
    std::uint16_t number = 1;
    std::optional<std::uint8_t> priority;
    std::vector<std::uint8_t> levels;
    std::optional<std::vector<std::uint8_t>> priorities;

    // The number brought into 1 to 63999, priorities limited to 200.
    static SACNSourceUniverse make(int number, std::optional<int> priority, std::vector<std::uint8_t> levels,
                                   std::optional<std::vector<std::uint8_t>> priorities);
    bool operator==(const SACNSourceUniverse&) const = default;
};

// Notifications, delivered on the source's notification queue.
class SACNSourceDelegate {
public:
    virtual ~SACNSourceDelegate() = default;
    virtual void sourceDidStart() = 0;
    virtual void sourceDidEnd() = 0;
    virtual void sourceSocketDidClose(const std::string& interface, const std::optional<SACNSourceError>& error) = 0;
};

// An E1.31 source, IPv4 multicast only. Every operation may be called from any
// thread; a lock serialises them. Levels go out at most every transmit
// interval when they changed and at least every keep-alive interval; stopping
// ends each universe's stream with three terminated packets.
class SACNSource : public std::enable_shared_from_this<SACNSource> {
public:
    struct Config {
        std::string name;
        QUuid cid;
        std::set<std::string> interfaces; // empty: every multicast interface
        std::uint8_t priority = 100;
        std::shared_ptr<SerialQueue> notificationQueue;
        std::chrono::microseconds transmitInterval{22727};
        std::chrono::milliseconds keepAlive{800};
    };

    static std::shared_ptr<SACNSource> make(Config config);
    ~SACNSource();

    void setDelegate(std::weak_ptr<SACNSourceDelegate> delegate);

    std::optional<SACNSourceError> addUniverse(const SACNSourceUniverse& universe);
    std::optional<SACNSourceError> removeUniverse(std::uint16_t number);
    // Priority and per-slot priorities of an existing universe.
    std::optional<SACNSourceError> updateUniverse(const SACNSourceUniverse& universe);
    std::optional<SACNSourceError> updateLevel(std::size_t slot, std::uint16_t universe, std::uint8_t level,
                                               std::optional<int> slotPriority);

    std::optional<SACNSourceError> start();
    void stop();
    bool isStarted() const;
    std::optional<SACNSourceError> setInterfaces(std::set<std::string> interfaces);
    void rename(std::string name);
    std::string name() const;
    // What the source holds for the universe; none when it has no such universe.
    std::optional<SACNSourceUniverse> universe(std::uint16_t number) const;

private:
    struct Stream {
        SACNSourceUniverse universe;
        std::uint8_t sequence = 0;
        bool changed = true;
        std::chrono::steady_clock::time_point lastSent{};
    };
    struct Socket {
        std::string interface;
        int fd = -1;
    };

    explicit SACNSource(Config config);
    std::optional<SACNSourceError> openSockets(const std::set<std::string>& interfaces, std::vector<Socket>& out) const;
    static void closeSockets(std::vector<Socket>& sockets);
    void transmit();
    void send(Stream& stream, std::uint8_t startCode, const std::vector<std::uint8_t>& slots, std::uint8_t options);
    void notify(std::function<void(SACNSourceDelegate&)> call);

    Config config_;
    std::shared_ptr<SerialQueue> queue_;
    mutable std::mutex lock_;
    std::weak_ptr<SACNSourceDelegate> delegate_;
    std::map<std::uint16_t, Stream> streams_;
    std::vector<Socket> sockets_;
    std::shared_ptr<RepeatingTimer> timer_;
    bool started_ = false;
};

} // namespace kestrin
