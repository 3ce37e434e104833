#pragma once

#include "platform/ServicePublisher.h"

#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin {

class ComputerName;

// Advertises one OSC actions server on the local network, named after the
// connection and the computer, and follows renames of the computer.
//
// start, update, stop and the protocol setter may be called from any thread:
// they are carried out in call order on the one queue
// "app.kestrinhq.Kestrin.discoveryService", so the advertisement is never
// touched from two threads at once.
class DiscoveryService {
public:
    enum class AdvertisingMethod { netService, networkFramework };

    struct DiscoveryProtocol {
        enum class Kind { oscUdp, oscTcp };
        Kind kind = Kind::oscTcp;
        std::string version; // published under "ver"

        static DiscoveryProtocol oscUdp(std::string version) { return {Kind::oscUdp, std::move(version)}; }
        static DiscoveryProtocol oscTcp(std::string version) { return {Kind::oscTcp, std::move(version)}; }
        // "_kestrin-osc._tcp" or "_kestrin-osc._udp"
        std::string serviceType() const;
        friend bool operator==(const DiscoveryProtocol&, const DiscoveryProtocol&) = default;
    };

    // What the service uses of its surroundings; tests replace them.
    struct Environment {
        std::shared_ptr<ComputerName> computerName; // the system's when empty
        ServicePublisherFactory makePublisher;      // Avahi when empty
    };

    using TXTRecord = std::vector<std::pair<std::string, std::string>>;

    static constexpr std::size_t maxServiceNameBytes = 63;
    static constexpr std::size_t maxTXTEntryBytes = 255;

    DiscoveryService(AdvertisingMethod advertisingMethod, DiscoveryProtocol discoveryProtocol, QUuid connectionId,
                     Environment environment = {});
    // Withdraws the advertisement (later, on the queue); never waits.
    ~DiscoveryService();
    DiscoveryService(const DiscoveryService&) = delete;
    DiscoveryService& operator=(const DiscoveryService&) = delete;

    // Publishes on the interface of that name, or on every interface when the
    // name is empty; an interface that does not exist publishes nothing.
    void start(std::string connectionName, std::uint16_t port, std::optional<std::int64_t> actionsId,
               std::optional<std::string> oscVersion, std::string interfaceName = {});
    // Stores the name and port; publishes again only while published.
    void update(std::string connectionName, std::uint16_t port);
    // A new actions id to announce: stored, and published again while
    // published, when it differs and a name and port are known; without
    // them the old id stays.
    void updateActionsId(std::optional<std::int64_t> actionsId);
    void stop();
    // Takes effect at the next start.
    void setDiscoveryProtocol(DiscoveryProtocol protocol);

    // What the queue has carried out so far; readable from any thread.
    AdvertisingMethod advertisingMethod() const;
    DiscoveryProtocol discoveryProtocol() const;
    QUuid connectionId() const;
    std::optional<std::string> connectionName() const;
    std::optional<std::int64_t> actionsId() const;
    std::optional<std::string> oscVersion() const;
    std::optional<std::uint16_t> port() const;
    // The name the network knows the service by (another one after a collision).
    std::optional<std::string> publishedName() const;

    // The connection name, " on ", the computer name; cut by whole
    // characters to at most 63 UTF-8 bytes.
    static std::string composeServiceName(std::string_view connectionName, std::string_view computerName);
    // The record in its order; every "key=value" cut by whole characters to
    // at most 255 bytes, the most one TXT entry can hold.
    static TXTRecord makeTXTRecord(const QUuid& connectionId, std::string_view name, const DiscoveryProtocol& protocol,
                                   std::optional<std::int64_t> actionsId, const std::optional<std::string>& oscVersion);
    // The longest prefix of at most maxBytes that ends at a character
    // boundary (user-perceived characters, never part of one).
    static std::string prefixWithinBytes(std::string_view text, std::size_t maxBytes);
    // Advertisements published and not yet withdrawn, over every service
    // (quitting waits for none to be left); any thread.
    static std::size_t liveAdvertisements();
    // The application's short version, or "unknown".
    static std::string applicationVersion();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The device's name for a field of maxBytes (0: uncut): the typed name, or the
// application's title when none is typed, cut by whole characters.
std::string deviceDisplayName(const QString& typedName, std::size_t maxBytes = 0);

} // namespace kestrin
