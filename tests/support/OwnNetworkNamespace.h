#pragma once

// A test that changes what the kernel allows every socket of a network
// namespace (a sysctl such as the multicast memberships a socket may hold)
// would upset the tests running beside it: it reruns itself in a namespace
// of its own, with loopback up and multicast routed to it.

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <chrono>
#include <fstream>
#include <string>

namespace kestrin::test {

// True when the current test ran in a child in its own namespace, whose
// result becomes this one's; false in that child, where the test runs.
inline bool ranInOwnNetworkNamespace(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    if (qEnvironmentVariableIsSet("KESTRIN_TEST_OWN_NETWORK_NAMESPACE")) return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const auto result = runProgram({"unshare", "-n", "sh", "-c",
                                    "ip link set lo up && ip link set lo multicast on && "
                                    "ip route add 224.0.0.0/4 dev lo && "
                                    "KESTRIN_TEST_OWN_NETWORK_NAMESPACE=1 exec \"$0\" --gtest_filter=\"$1\"",
                                    QCoreApplication::applicationFilePath().toStdString(), name},
                                   limit);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A filter that ran nothing passes too: the run must have been this test.
    EXPECT_NE(result.output.find("[       OK ] " + name), std::string::npos) << result.output;
    return true;
}

// The multicast groups one socket of this namespace may join.
inline bool setMulticastMembershipsPerSocket(int limit) {
    std::ofstream out("/proc/sys/net/ipv4/igmp_max_memberships");
    out << limit << "\n";
    out.flush();
    return bool(out);
}

} // namespace kestrin::test
