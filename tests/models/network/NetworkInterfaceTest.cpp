#include "models/network/NetworkInterface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrin {
namespace {

using F = NetworkInterface::Family;

NetworkInterface value(std::string name, F family, std::optional<std::string> address,
                       std::optional<std::string> netmask = std::nullopt,
                       std::optional<std::string> broadcast = std::nullopt) {
    NetworkInterface v;
    v.name = std::move(name);
    v.displayName = v.name;
    v.family = family;
    v.address = std::move(address);
    v.netmask = std::move(netmask);
    v.broadcastAddress = std::move(broadcast);
    return v;
}

TEST(NetworkInterface, EqualityByNameAddressAndFamilyOnly) {
    struct Case {
        NetworkInterface a;
        NetworkInterface b;
        bool equal;
    };
    const Case cases[] = {
        // A re-listing renews the id only.
        {value("eth0", F::ipv4, "10.0.0.2"), value("eth0", F::ipv4, "10.0.0.2"), true},
        {value("eth0", F::ipv4, "10.0.0.2", "255.0.0.0", "10.255.255.255"),
         value("eth0", F::ipv4, "10.0.0.2", "255.255.0.0", std::nullopt), true},
        {value("eth0", F::ipv4, std::nullopt), value("eth0", F::ipv4, std::nullopt), true},
        {value("eth0", F::ipv4, std::nullopt), value("eth0", F::ipv6, std::nullopt), false},
        {value("eth0", F::ipv4, std::nullopt), value("eth0", F::ipv4, "10.0.0.2"), false},
        {value("eth0", F::ipv4, "10.0.0.2"), value("eth1", F::ipv4, "10.0.0.2"), false},
        {value("eth0", F::ipv4, "10.0.0.2"), value("eth0", F::ipv4, "10.0.0.3"), false},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.a.id, c.b.id);
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.name << " " << c.a.address.value_or("??");
    }
}

TEST(NetworkInterface, SelectionKeepsUpRunningIPv4WithAllowedPrefix) {
    auto report = [](std::string name, F family = F::ipv4, bool up = true, bool running = true, bool loopback = false) {
        InterfaceAddressReport r;
        r.name = std::move(name);
        r.family = family;
        r.address = "192.0.2.9";
        r.up = up;
        r.running = running;
        r.loopback = loopback;
        return r;
    };
    const std::pair<InterfaceAddressReport, bool> cases[] = {
        {report("en0"), true},
        {report("eth0"), true},
        {report("enp3s0"), true},
        {report("wlp2s0"), true},
        {report("vlan10"), true},
        {report("bond0"), true},
        {report("br0"), true},
        {report("en-kt0"), true},
        {report("docker0"), false},
        {report("tun0"), false},
        // Virtual machines' and containers' links are no show network.
        {report("veth3a1f"), false},
        {report("virbr0"), false},
        {report("vnet2"), false},
        {report("eth0", F::ipv6), false},
        {report("eth0", F::other), false},
        {report("eth0", F::ipv4, false), false},
        {report("eth0", F::ipv4, true, false), false},
        {report("lo", F::ipv4, true, true, true), false},
    };
    for (const auto& [r, selectable] : cases) {
        EXPECT_EQ(isSelectable(r, defaultInterfaceNamePrefixes()), selectable) << r.name;
    }
    // The allow-list is a setting: another list changes the answer.
    EXPECT_FALSE(isSelectable(report("eth0"), {"en"}));
    EXPECT_TRUE(isSelectable(report("docker0"), {"docker"}));
    EXPECT_FALSE(isSelectable(report("eth0"), {""}));
}

// Runs inside the test namespace, whose veth pair en-kt0/en-kt1 holds 192.0.2.1 and .2.
TEST(NetworkInterface, HostListingOffersTheNamespaceInterfaces) {
    const auto interfaces = selectableNetworkInterfaces();
    auto find = [&](const std::string& name) {
        return std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& i) { return i.name == name; });
    };
    const auto kt0 = find("en-kt0");
    ASSERT_NE(kt0, interfaces.end()) << "en-kt0 missing: run inside the test namespace";
    EXPECT_EQ(kt0->family, F::ipv4);
    EXPECT_EQ(kt0->address, "192.0.2.1");
    EXPECT_EQ(kt0->netmask, "255.255.255.0");
    EXPECT_EQ(find("lo"), interfaces.end()) << "loopback is never offered";
    EXPECT_EQ(selectableNetworkInterfaces(), selectableNetworkInterfaces()) << "a re-listing is no change";

    EXPECT_EQ(ipv4AddressOfInterface("en-kt1"), "192.0.2.2");
    EXPECT_EQ(ipv4AddressOfInterface("nosuch0"), std::nullopt);
    EXPECT_TRUE(interfaceIndex("lo").has_value());
    EXPECT_EQ(interfaceIndex("nosuch0"), std::nullopt);
    EXPECT_EQ(interfaceIndex(std::string(64, 'x')), std::nullopt);
}

} // namespace
} // namespace kestrin
