// The stored form of the plain OSC families, as their one field description
// gives it, and their copies.
#include "families/customosc/model/CustomOSCConnection.h"
#include "families/disguise/model/DisguiseConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace osc_variable_connection_test {
namespace {

using Json = stored::Json;
using Method = OSCTransportMethod;

// What each family starts with and fills a short stored list with.
template <class C>
struct Defaults;
template <>
struct Defaults<CustomOSCConnection> {
    static constexpr const char* title = "CONNECTION_CUSTOM_OSC_TITLE";
    static constexpr std::int64_t port = 5003;
    static constexpr const char* filler = "/kestrin/address";
    static std::vector<std::string> addresses() { return std::vector<std::string>(20, filler); }
};
template <>
struct Defaults<DisguiseConnection> {
    static constexpr const char* title = "CONNECTION_DISGUISE_TITLE";
    static constexpr std::int64_t port = 5002;
    static constexpr const char* filler = "/d3/showcontrol";
    static std::vector<std::string> addresses() {
        std::vector<std::string> out{"/d3/showcontrol/trackposition",      "/d3/showcontrol/trackname",
                                     "/d3/showcontrol/currentsectionname", "/d3/showcontrol/nextsectionname",
                                     "/d3/showcontrol/sectionhint",        "/d3/showcontrol/bpm"};
        out.resize(20, filler);
        return out;
    }
};

std::vector<std::string> addressesOf(const std::vector<OSCAddressVariable>& variables) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        EXPECT_EQ(variables[i].id(), static_cast<std::int64_t>(i)) << "a variable's id is its place";
        out.push_back(variables[i].address());
    }
    return out;
}

template <class C>
class OSCVariableConnectionForm : public ::testing::Test {
protected:
    // Every setting moved off its default.
    static std::shared_ptr<C> edited() {
        auto connection = makeConnection<C>();
        connection->setEnabled(true);
        connection->info().setName(QStringLiteral("Media \"1\""));
        connection->setInterface(QStringLiteral("en-kt0"));
        connection->setHostname(QStringLiteral("192.0.2.8"));
        connection->setMethod(Method::tcpServer);
        connection->setStreamFraming(OSCStreamFraming::plh);
        connection->setPort(70000);
        auto variables = connection->variables();
        for (auto& variable : variables) variable.setAddress("/a/" + std::to_string(variable.id()));
        connection->setVariables(variables);
        connection->setIgnoreBundleTimeTags(false);
        connection->interactionDebouncer().cancel();
        return connection;
    }
};
using Families = ::testing::Types<CustomOSCConnection, DisguiseConnection>;
TYPED_TEST_SUITE(OSCVariableConnectionForm, Families);

TYPED_TEST(OSCVariableConnectionForm, ANewConnectionIsOffWithTheFamilyDefaults) {
    using D = Defaults<TypeParam>;
    const auto connection = makeConnection<TypeParam>();
    EXPECT_FALSE(connection->enabled()) << "nothing listens until the operator enables it";
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(addressesOf(connection->variables()), D::addresses());
    Json expected = Json::object();
    expected["id"] = connection->id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    expected["name"] = localized(D::title).toStdString();
    expected["enabled"] = false;
    expected["interface"] = "";
    expected["hostname"] = "10.0.0.1";
    expected["method"] = 3;
    expected["streamFraming"] = 1;
    expected["port"] = D::port;
    expected["variables"] = D::addresses();
    expected["ignoreBundleTimeTags"] = true;
    EXPECT_EQ(connection->encode().dump(), expected.dump());
}

TYPED_TEST(OSCVariableConnectionForm, RoundTripsByteForByteWithItsKeysInOrder) {
    const auto connection = this->edited();
    const Json json = connection->encode();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method",
                                              "streamFraming", "port", "variables", "ignoreBundleTimeTags"}));
    EXPECT_EQ(json.at("method"), 2);
    EXPECT_EQ(json.at("streamFraming"), 0);
    EXPECT_EQ(json.at("variables").size(), 20u);
    EXPECT_EQ(json.at("variables").at(19), "/a/19");

    const auto read = TypeParam::decode(json);
    EXPECT_EQ(read->id(), connection->id());
    EXPECT_EQ(read->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(read->method(), Method::tcpServer);
    EXPECT_EQ(read->streamFraming(), OSCStreamFraming::plh);
    EXPECT_EQ(read->port(), 70000) << "kept as stored; the handler refuses it when it starts";
    EXPECT_FALSE(read->ignoreBundleTimeTags());
    EXPECT_EQ(read->variables(), connection->variables());
    EXPECT_EQ(read->encode().dump(), json.dump());
}

TYPED_TEST(OSCVariableConnectionForm, ReadsExactlyTwentyVariablesWhateverTheStoredLength) {
    using D = Defaults<TypeParam>;
    const Json base = this->edited()->encode();
    for (const std::size_t length : {0u, 3u, 20u, 25u}) {
        SCOPED_TRACE(length);
        Json json = base;
        std::vector<std::string> stored;
        for (std::size_t i = 0; i < length; ++i) stored.push_back("/s/" + std::to_string(i));
        json["variables"] = stored;
        std::vector<std::string> expected = stored;
        expected.resize(20, D::filler);
        EXPECT_EQ(addressesOf(TypeParam::decode(json)->variables()), expected);
    }
}

TYPED_TEST(OSCVariableConnectionForm, DefaultsAndRefusals) {
    Json json = this->edited()->encode();
    json.erase("ignoreBundleTimeTags");
    json["method"] = 1;
    json["enabled"] = false;
    const auto read = TypeParam::decode(json);
    EXPECT_TRUE(read->ignoreBundleTimeTags());
    EXPECT_EQ(read->method(), Method::tcpClient);
    EXPECT_EQ(read->info().status(), ConnectionStatus::disabled());

    struct Case {
        const char* key;
        Json value; // null: removed
    };
    for (const Case& c : {Case{"method", 0}, Case{"method", 4}, Case{"streamFraming", 2}, Case{"variables", nullptr},
                          Case{"variables", Json::parse("[3]")}, Case{"port", nullptr}, Case{"port", 1.5},
                          Case{"method", nullptr}, Case{"streamFraming", nullptr}, Case{"ignoreBundleTimeTags", 1},
                          Case{"id", "x"}, Case{"hostname", nullptr}}) {
        Json bad = json;
        if (c.value.is_null()) bad.erase(c.key);
        else bad[c.key] = c.value;
        EXPECT_THROW(TypeParam::decode(bad), StoredValueError) << c.key << " " << c.value.dump();
    }
}

// A show saved while the document kept only the common settings of these
// kinds still opens: the rest takes the defaults, and the connection stays
// off until enabled again, since what it ran with was never stored.
TYPED_TEST(OSCVariableConnectionForm, AnEarlierFormWithOnlyTheCommonSettingsReadsWithTheDefaults) {
    const Json earlier = Json::parse(R"({"id": "0C7D5E0A-1B2C-4D3E-8F40-5A6B7C8D9E0F", "name": "Booth",
        "enabled": true, "interface": "en-kt0", "hostname": "192.0.2.8"})");
    const auto read = TypeParam::decode(earlier);
    EXPECT_EQ(read->info().name(), QStringLiteral("Booth"));
    EXPECT_EQ(read->interface(), QStringLiteral("en-kt0"));
    EXPECT_EQ(read->hostname(), QStringLiteral("192.0.2.8"));
    EXPECT_FALSE(read->enabled());
    EXPECT_EQ(read->info().status(), ConnectionStatus::disabled());

    Json expected = makeConnection<TypeParam>()->encode();
    for (const char* key : {"id", "name", "interface", "hostname"}) expected[key] = earlier.at(key);
    EXPECT_EQ(read->encode().dump(), expected.dump());
}

TYPED_TEST(OSCVariableConnectionForm, ATCPMethodFramesTheStreamWithSLIP) {
    auto connection = makeConnection<TypeParam>();
    int changes = 0;
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&changes] { ++changes; });
    connection->setStreamFraming(OSCStreamFraming::plh);
    connection->setMethod(Method::tcpServer);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::slip);
    connection->setStreamFraming(OSCStreamFraming::plh);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::plh) << "a framing set afterwards stands";
    connection->setMethod(Method::tcpClient);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::slip);
    connection->setStreamFraming(OSCStreamFraming::plh);
    connection->setMethod(Method::udp);
    EXPECT_EQ(connection->streamFraming(), OSCStreamFraming::plh) << "UDP leaves the framing alone";
    const int before = changes;
    connection->setMethod(Method::udp);
    EXPECT_EQ(changes, before) << "an equal method changes nothing";
    connection->interactionDebouncer().cancel();
}

TYPED_TEST(OSCVariableConnectionForm, ACopyIsDisabledWithEverySettingButTheSwitch) {
    const auto source = this->edited();
    const auto copy = std::dynamic_pointer_cast<TypeParam>(ConnectionTypeRegistry::duplicate(*source));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->enabled());
    EXPECT_NE(copy->id(), source->id());
    EXPECT_EQ(copy->streamFraming(), OSCStreamFraming::plh) << "copied as it is, not through the method rule";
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
} // namespace osc_variable_connection_test
} // namespace kestrin
