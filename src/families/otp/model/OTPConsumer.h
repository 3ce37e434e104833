#pragma once

#include "foundation/LogRepeatFilter.h"
#include "foundation/SerialQueue.h"
#include "families/otp/model/OTPMessages.h"
#include "models/network/transport/UDPServer.h"

#include <QUuid>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace kestrin {

class OTPConsumer;

// One point as the consumer reports it: its address, its name (empty when
// none was advertised), what its winning producer sent, and that producer.
struct OTPPoint {
    std::uint8_t system = 0;
    std::uint16_t group = 0;
    std::uint32_t number = 0;
    std::string name;
    std::optional<otp::Position> position;
    std::optional<otp::Rotation> rotation;
    std::optional<QUuid> producer;
};

struct OTPProducerStatus {
    QUuid cid;
    std::string name;
};

// Told on the consumer's queue.
class OTPConsumerDelegate {
public:
    virtual ~OTPConsumerDelegate() = default;
    virtual void consumerReportedAllPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) = 0;
    virtual void consumerReportedChangedPoints(OTPConsumer& consumer, const std::vector<OTPPoint>& points) = 0;
    virtual void consumerReportedProducer(OTPConsumer& consumer, const OTPProducerStatus& producer) = 0;
    virtual void consumerStopped(OTPConsumer& consumer, const std::optional<std::error_code>& error) = 0;
    // Points of a message that were discarded (a reserved priority, no room left).
    virtual void consumerRefusedPoints(OTPConsumer& consumer, std::size_t count) = 0;
};

// Told on the consumer's queue, with a text already fit for a log line.
class OTPProtocolErrorDelegate {
public:
    virtual ~OTPProtocolErrorDelegate() = default;
    virtual void consumerProtocolError(OTPConsumer& consumer, const std::string& message) = 0;
};

// An ANSI E1.59 consumer (IPv4): one socket on port 5568 sharing the port,
// the transform groups of the followed systems and the advertisement group
// joined on the chosen interface; the winning producer of each point by
// priority (a producer quiet for the loss timeout gives way); module
// advertisements every ten seconds so producers send positions and
// rotations; point names from name advertisements; and a report of the
// changed points every interval.
//
// Untrusted producers: a message that does not read, a folio older than
// the last one of its producer and system, points with a reserved priority
// (above 200), and points or producers beyond their limits are dropped and
// told to the protocol-error delegate, within the rate of a refused input's
// log lines; memory stays bounded.
//
// Threads: everything lives on the queue given at creation; start, stop and
// the setters may be called from another thread and wait for it.
class OTPConsumer : public UDPServerDelegate, public std::enable_shared_from_this<OTPConsumer> {
public:
    static constexpr std::size_t maximumPoints = 4096;
    static constexpr std::size_t maximumProducers = 64;
    static constexpr std::chrono::milliseconds lossTimeout{7500};
    static constexpr std::chrono::seconds moduleAdvertisementInterval{10};

    struct Config {
        std::string name;
        QUuid cid;
        std::optional<std::string> interface;
        std::vector<std::uint16_t> modules{otp::positionModule, otp::rotationModule};
        std::vector<std::uint8_t> systems;
        std::shared_ptr<SerialQueue> queue;
        std::chrono::milliseconds interval{50};
        std::uint16_t port = otp::port; // but in tests
    };
    static std::shared_ptr<OTPConsumer> make(Config config);
    explicit OTPConsumer(Config config);
    ~OTPConsumer() override;

    void setDelegate(std::weak_ptr<OTPConsumerDelegate> delegate);
    void setProtocolErrorDelegate(std::weak_ptr<OTPProtocolErrorDelegate> delegate);
    // Throws std::system_error (or UDPServerException) when it cannot listen.
    void start();
    void stop() noexcept;
    bool isConnected() const;
    std::optional<std::string> interface() const { return interface_; }
    // Joins and leaves transform groups to match.
    void setSystemNumbers(std::vector<std::uint8_t> systems);
    void requestProducerNames();
    void setComponentName(std::string name);

    void didReceive(UDPServer& server, std::span<const std::uint8_t> datagram,
                    const asio::ip::udp::endpoint& sender) override;
    void didClose(UDPServer& server, const std::optional<std::error_code>& error) override;

private:
    using Address = std::tuple<std::uint8_t, std::uint16_t, std::uint32_t>;
    struct Entry {
        OTPPoint point;
        std::uint8_t priority = 0;
        std::chrono::steady_clock::time_point lastSeen{};
    };
    struct Producer {
        std::string name;
        std::map<std::uint8_t, std::uint32_t> lastFolio;
    };

    void transform(const otp::Transform& message);
    void names(const otp::NameAdvertisement& message);
    void tick();
    void advertiseModules();
    void send(const std::vector<std::uint8_t>& bytes);
    void protocolError(const std::string& message);
    // Input any producer can repeat at line rate: told in full the first
    // time of its kind from its source, then summarised at most once per
    // interval.
    void refusedInput(std::string_view kind, std::string_view source, const std::string& message);
    // The repeats not yet summarised (when the consumer stops).
    void summariseRefusals();
    bool noteProducer(const otp::Header& header);
    void openSendSocket();

    const std::shared_ptr<SerialQueue> queue_;
    const std::optional<std::string> interface_;
    const otp::Cid cid_;
    const std::vector<std::uint16_t> modules_;
    const std::chrono::milliseconds interval_;
    std::unique_ptr<UDPServer> server_;
    // On the queue.
    std::string name_;
    std::vector<std::uint8_t> systems_;
    std::weak_ptr<OTPConsumerDelegate> delegate_;
    std::weak_ptr<OTPProtocolErrorDelegate> errors_;
    LogRepeatFilter refusals_;
    std::map<Address, Entry> points_;
    std::map<QUuid, Producer> producers_;
    std::vector<Address> changed_;
    bool reportAll_ = true;
    std::uint32_t folio_ = 0;
    std::chrono::steady_clock::time_point lastAdvertisement_{};
    std::shared_ptr<WorkItem> timer_;
    int sendSocket_ = -1;
};

} // namespace kestrin
