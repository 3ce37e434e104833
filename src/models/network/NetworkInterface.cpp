#include "models/network/NetworkInterface.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace kestrin {

namespace {

std::optional<std::string> addressText(const sockaddr* address) {
    if (!address) return std::nullopt;
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) return std::string(buffer);
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (inet_ntop(AF_INET6, &in6->sin6_addr, buffer, sizeof buffer)) return std::string(buffer);
    }
    return std::nullopt;
}

NetworkInterface::Family familyOf(const sockaddr* address) {
    if (!address) return NetworkInterface::Family::other;
    switch (address->sa_family) {
    case AF_INET: return NetworkInterface::Family::ipv4;
    case AF_INET6: return NetworkInterface::Family::ipv6;
    default: return NetworkInterface::Family::other;
    }
}

} // namespace

std::vector<InterfaceAddressReport> hostInterfaceAddresses() {
    std::vector<InterfaceAddressReport> reports;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return reports;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name) continue;
        InterfaceAddressReport report;
        report.name = entry->ifa_name;
        report.family = familyOf(entry->ifa_addr);
        report.address = addressText(entry->ifa_addr);
        report.netmask = addressText(entry->ifa_netmask);
        if (entry->ifa_flags & IFF_BROADCAST) report.broadcastAddress = addressText(entry->ifa_broadaddr);
        report.up = entry->ifa_flags & IFF_UP;
        report.running = entry->ifa_flags & IFF_RUNNING;
        report.loopback = entry->ifa_flags & IFF_LOOPBACK;
        report.multicast = entry->ifa_flags & IFF_MULTICAST;
        reports.push_back(std::move(report));
    }
    freeifaddrs(list);
    return reports;
}

const std::vector<std::string>& defaultInterfaceNamePrefixes() {
    static const std::vector<std::string> prefixes{"en", "eth", "wl", "vlan", "bond", "br", "lo"};
    return prefixes;
}

bool isSelectable(const InterfaceAddressReport& report, const std::vector<std::string>& allowedPrefixes) {
    if (report.family != NetworkInterface::Family::ipv4) return false;
    if (!report.up || !report.running || report.loopback) return false;
    for (const auto& prefix : allowedPrefixes) {
        if (!prefix.empty() && report.name.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

NetworkInterface makeNetworkInterface(const InterfaceAddressReport& report) {
    NetworkInterface value;
    value.name = report.name;
    value.displayName = report.name;
    value.family = report.family;
    value.address = report.address;
    value.netmask = report.netmask;
    value.broadcastAddress = report.broadcastAddress;
    return value;
}

std::vector<NetworkInterface> selectableNetworkInterfaces(const std::vector<std::string>& allowedPrefixes) {
    std::vector<NetworkInterface> interfaces;
    for (const auto& report : hostInterfaceAddresses()) {
        if (isSelectable(report, allowedPrefixes)) interfaces.push_back(makeNetworkInterface(report));
    }
    return interfaces;
}

std::optional<std::string> ipv4AddressOfInterface(const std::string& name) {
    for (const auto& report : hostInterfaceAddresses()) {
        if (report.name == name && report.family == NetworkInterface::Family::ipv4 && report.address)
            return report.address;
    }
    return std::nullopt;
}

std::optional<unsigned> interfaceIndex(const std::string& name) {
    if (name.empty() || name.size() >= IF_NAMESIZE) return std::nullopt;
    const unsigned index = if_nametoindex(name.c_str());
    if (index == 0) return std::nullopt;
    return index;
}

} // namespace kestrin
