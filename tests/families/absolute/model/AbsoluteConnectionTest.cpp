#include "families/absolute/model/AbsoluteConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

stored::Json storedForm() {
    return stored::Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Rig","enabled":true,)"
                               R"("interface":"en-kt0","hostname":"236.14.14.20","port":54600})");
}

TEST(AbsoluteConnection, ANewConnectionListensToTheControllersDefaultGroup) {
    const auto connection = makeAbsoluteConnection();
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_ABSOLUTE_TITLE"));
    EXPECT_FALSE(connection->enabled());
    EXPECT_TRUE(connection->interface().isEmpty());
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("236.14.14.14"));
    EXPECT_EQ(connection->port(), 54548);
    EXPECT_FALSE(connection->multicastReady());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

TEST(AbsoluteConnection, TheStoredFormHasSixKeysAndKeepsPortsNoSocketTakes) {
    const auto connection = AbsoluteConnection::decode(storedForm());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->port(), 54600);
    EXPECT_EQ(connection->encode().dump(), storedForm().dump());

    const std::pair<const char*, stored::Json> refused[] = {
        {"port", stored::Json()}, {"port", 3.5}, {"port", "54548"}, {"enabled", "true"}, {"hostname", 7},
    };
    for (const auto& [key, value] : refused) {
        auto json = storedForm();
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
        EXPECT_THROW(AbsoluteConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }

    // A port no socket takes is read and written back as it is: the handler
    // refuses to start on it, the rest of the show is not lost over it.
    for (const std::int64_t port : {0LL, 65536LL, 70000LL, -1LL}) {
        auto json = storedForm();
        json["port"] = port;
        const auto kept = AbsoluteConnection::decode(json);
        EXPECT_EQ(kept->port(), port);
        EXPECT_EQ(kept->encode().dump(), json.dump());
    }

    // Editing refuses them, and changes nothing.
    const auto edited = makeAbsoluteConnection();
    EXPECT_FALSE(edited->setPort(70000));
    EXPECT_FALSE(edited->setPort(0));
    EXPECT_EQ(edited->port(), 54548);
    EXPECT_TRUE(edited->setPort(65535));
    EXPECT_EQ(edited->port(), 65535);
}

TEST(AbsoluteConnection, TellsMulticastGroupsFromOtherAddresses) {
    EXPECT_EQ(CueFeedConnection::multicastGroup(QStringLiteral("236.14.14.14")), 0xEC0E0E0Eu);
    EXPECT_TRUE(CueFeedConnection::multicastGroup(QStringLiteral("224.0.0.0")));
    EXPECT_TRUE(CueFeedConnection::multicastGroup(QStringLiteral("239.255.255.255")));
    for (const char* other : {"223.255.255.255", "240.0.0.0", "127.0.0.1", "236.14.14", "", "host.local", "::1"})
        EXPECT_FALSE(CueFeedConnection::multicastGroup(QString::fromLatin1(other))) << other;
}

} // namespace
} // namespace kestrin
