// The stored form of the plain OSC families, as their one field description
// gives it, and their copies.
#include "models/network/connections/customosc/CustomOSCConnection.h"
#include "models/network/connections/disguise/DisguiseConnection.h"

#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using Json = stored::Json;

template <class C>
class OSCVariableConnectionForm : public ::testing::Test {
protected:
    // Every setting moved off its default.
    static std::shared_ptr<C> edited() {
        auto connection = makeConnection<C>();
        connection->setEnabled(true);
        connection->info().setName(QStringLiteral("Media \"1\""));
        connection->setInterface(QStringLiteral("v0"));
        connection->setHostname(QStringLiteral("192.0.2.8"));
        connection->setMethod(OSCTransportMethod::tcpServer);
        connection->setStreamFraming(OSCStreamFraming::slip);
        connection->setPort(70000);
        connection->setVariables({OSCAddressVariable(0, "/a/b"), OSCAddressVariable(1, "/c")});
        connection->setIgnoreBundleTimeTags(true);
        connection->interactionDebouncer().cancel();
        return connection;
    }
};
using Families = ::testing::Types<CustomOSCConnection, DisguiseConnection>;
TYPED_TEST_SUITE(OSCVariableConnectionForm, Families);

TYPED_TEST(OSCVariableConnectionForm, RoundTripsByteForByteWithItsKeysInOrder) {
    const auto connection = this->edited();
    const Json json = connection->encode();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method",
                                              "streamFraming", "port", "variables", "ignoreBundleTimeTags"}));
    EXPECT_EQ(json.at("method"), 2);
    EXPECT_EQ(json.at("streamFraming"), 1);
    EXPECT_EQ(json.at("variables"), Json::parse(R"(["/a/b", "/c"])"));

    const auto read = TypeParam::decode(json);
    EXPECT_EQ(read->id(), connection->id());
    EXPECT_EQ(read->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(read->method(), OSCTransportMethod::tcpServer);
    EXPECT_EQ(read->port(), 70000);
    EXPECT_EQ(read->variables(), connection->variables());
    EXPECT_EQ(read->encode().dump(), json.dump());
}

TYPED_TEST(OSCVariableConnectionForm, DefaultsAndRefusals) {
    Json json = this->edited()->encode();
    json.erase("ignoreBundleTimeTags");
    json["method"] = 1;
    json["enabled"] = false;
    const auto read = TypeParam::decode(json);
    EXPECT_TRUE(read->ignoreBundleTimeTags());
    EXPECT_EQ(read->method(), OSCTransportMethod::tcpClient);
    EXPECT_EQ(read->info().status(), ConnectionStatus::disabled());

    struct Case {
        const char* key;
        Json value; // null: removed
    };
    for (const Case& c : {Case{"method", 0}, Case{"method", 4}, Case{"streamFraming", 2}, Case{"variables", nullptr},
                          Case{"variables", Json::parse("[3]")}, Case{"port", nullptr}, Case{"port", 1.5},
                          Case{"id", "x"}, Case{"hostname", nullptr}}) {
        Json bad = json;
        if (c.value.is_null()) bad.erase(c.key);
        else bad[c.key] = c.value;
        EXPECT_THROW(TypeParam::decode(bad), StoredValueError) << c.key << " " << c.value.dump();
    }
}

TYPED_TEST(OSCVariableConnectionForm, ACopyIsDisabledWithEverySettingButTheSwitch) {
    const auto source = this->edited();
    const auto copy = std::dynamic_pointer_cast<TypeParam>(ConnectionTypeRegistry::duplicate(*source));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->enabled());
    EXPECT_NE(copy->id(), source->id());
    Json a = source->encode();
    Json b = copy->encode();
    EXPECT_EQ(b.at("enabled"), false);
    for (auto* form : {&a, &b}) {
        form->erase("id");
        form->erase("enabled");
    }
    EXPECT_EQ(b.dump(), a.dump());
}

} // namespace
} // namespace kestrin
