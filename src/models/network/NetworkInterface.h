#pragma once

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// One address of one host network interface. Two values are equal when their
// name, address and family agree; id, display name, netmask and broadcast
// address take no part, so a re-listing that only renews ids is no change.
struct NetworkInterface {
    enum class Family { ipv4, ipv6, other };

    QUuid id = QUuid::createUuid();
    std::string name;        // the system's name, "eth0"
    std::string displayName; // for editors; the name where the system has no other
    Family family = Family::other;
    std::optional<std::string> address;
    std::optional<std::string> netmask;
    std::optional<std::string> broadcastAddress;

    friend bool operator==(const NetworkInterface& a, const NetworkInterface& b) {
        return a.name == b.name && a.address == b.address && a.family == b.family;
    }
};

// What the system reports of one address of one interface, with the flags
// that decide whether it is offered.
struct InterfaceAddressReport {
    std::string name;
    NetworkInterface::Family family = NetworkInterface::Family::other;
    std::optional<std::string> address;
    std::optional<std::string> netmask;
    std::optional<std::string> broadcastAddress;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool multicast = false;
};

// Every address of every host interface, in the order the system lists them.
std::vector<InterfaceAddressReport> hostInterfaceAddresses();

// The interface names offered to the operator start with one of these
// (en, eth, wl, vlan, bond, br, lo); a setting may replace the list.
const std::vector<std::string>& defaultInterfaceNamePrefixes();

// IPv4, up, running, not loopback, and a name with an allowed prefix.
bool isSelectable(const InterfaceAddressReport& report, const std::vector<std::string>& allowedPrefixes);

// The selectable addresses of the host, each with a fresh id.
std::vector<NetworkInterface> selectableNetworkInterfaces(
    const std::vector<std::string>& allowedPrefixes = defaultInterfaceNamePrefixes());

NetworkInterface makeNetworkInterface(const InterfaceAddressReport& report);

// The first IPv4 address of the named interface, or none when the interface
// does not exist (any more) or has no IPv4 address.
std::optional<std::string> ipv4AddressOfInterface(const std::string& name);
// The system's index of the named interface, or none when it does not exist.
std::optional<unsigned> interfaceIndex(const std::string& name);

} // namespace kestrin
