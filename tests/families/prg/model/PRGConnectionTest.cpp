#include "families/prg/model/PRGConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

#include <climits>

namespace kestrin {
namespace {

stored::Json storedForm() {
    return stored::Json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Desk","enabled":true,)"
                               R"("interface":"en-kt0","hostname":"224.168.100.9","consoleNumber":3})");
}

TEST(PRGConnection, ANewConnectionListensForConsoleOne) {
    const auto connection = makePRGConnection();
    EXPECT_EQ(connection->info().name(), localized("CONNECTION_PRG_TITLE"));
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
    EXPECT_EQ(connection->hostname(), QStringLiteral("224.168.100.2"));
    EXPECT_EQ(connection->consoleNumber(), 1);
    EXPECT_EQ(connection->port(), 11000);
    EXPECT_FALSE(connection->multicastReady());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

TEST(PRGConnection, TheConsoleNumberAloneDecidesThePortWithoutOverflow) {
    const std::pair<std::int64_t, std::int64_t> ports[] = {
        {1, 11000},     {2, 21000},     {6, 61000},          {7, 65535},        {100, 65535}, {0, 1000},
        {-1, -9000},    {INT64_MAX, 65535}, {INT64_MIN, -9999999000}, {INT64_MAX / 10000 + 1, 65535},
    };
    for (const auto& [number, port] : ports) EXPECT_EQ(PRGConnection::portFor(number), port) << number;

    const auto connection = makePRGConnection();
    int settings = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&] { ++settings; });
    connection->setConsoleNumber(1); // already: silent
    EXPECT_EQ(settings, 0);
    connection->setConsoleNumber(2);
    EXPECT_EQ(connection->port(), 21000);
    EXPECT_EQ(settings, 1);
    connection->setConsoleNumber(9);
    EXPECT_EQ(connection->port(), 65535);
    // A changed group is an edit too: the handler joins the new one.
    connection->setHostname(QStringLiteral("224.168.100.3"));
    EXPECT_EQ(settings, 3);
}

TEST(PRGConnection, TheStoredFormKeepsTheConsoleNumberAndNotThePort) {
    const auto connection = PRGConnection::decode(storedForm());
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->consoleNumber(), 3);
    EXPECT_EQ(connection->port(), 31000);
    EXPECT_EQ(connection->encode().dump(), storedForm().dump());

    // A stored number past the editor's range is kept as it is.
    auto far = storedForm();
    far["consoleNumber"] = INT64_MAX;
    const auto farConnection = PRGConnection::decode(far);
    EXPECT_EQ(farConnection->consoleNumber(), INT64_MAX);
    EXPECT_EQ(farConnection->port(), 65535);

    const std::pair<const char*, stored::Json> refused[] = {
        {"consoleNumber", stored::Json()}, {"consoleNumber", 2.5}, {"consoleNumber", "2"},
        {"hostname", stored::Json()},      {"interface", 1},       {"enabled", "true"},
        {"name", stored::Json()},          {"id", stored::Json()},
    };
    for (const auto& [key, value] : refused) {
        auto json = storedForm();
        if (value.is_null())
            json.erase(key);
        else
            json[key] = value;
        EXPECT_THROW(PRGConnection::decode(json), StoredValueError) << key << " " << value.dump();
    }
    const auto type = ConnectionTypeRegistry::type(ConnectionKind::prg);
    ASSERT_TRUE(type);
    EXPECT_TRUE(std::dynamic_pointer_cast<PRGConnection>(type->decode(storedForm())));
}

TEST(PRGConnection, ACopyStartsDisabledWithTheSameConsole) {
    const auto connection = PRGConnection::decode(storedForm());
    const auto copy = PRGConnection::duplicate(*connection);
    EXPECT_NE(copy->id(), connection->id());
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Desk"));
    EXPECT_EQ(copy->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(copy->hostname(), QStringLiteral("224.168.100.9"));
    EXPECT_EQ(copy->consoleNumber(), 3);
    EXPECT_EQ(copy->port(), 31000);
}

} // namespace
} // namespace kestrin
