// The stored settings of a cue-light input: defaults, the stored form, the
// parsing and suggestion of light addresses, which lights each method can
// use, and which edits reach the document.
#include "families/cuelight/model/CueLightConnection.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Method = CueLightConnection::Method;
using Kind = CueLightConnectionAddress::MethodKind;

// Reduces a list to its typed texts, in order. The addresses also carry ids, which differ between
// lists built apart, so the tests compare texts instead of whole addresses.
std::vector<QString> texts(const std::vector<CueLightConnectionAddress>& list) {
    std::vector<QString> out;
    for (const auto& a : list) out.push_back(a.value);
    return out;
}

// The valid stored form that the tests start from. Each call parses it anew, so a caller may
// damage its own copy. It has no ignoreBundleTimeTags key, one address that does not parse and one
// that begins with a space.
stored::Json storedConnection() {
    return stored::Json::parse(R"({"id": "6B1C4B0E-2A4B-4F59-9D35-0F3C1A2B3C4D", "name": "Stage", "enabled": true,
        "interface": "eth0", "hostname": "10.0.0.9", "method": 4, "streamFraming": 0, "port": 7000,
        "addresses": ["1/1", "2/abc", " 3/4"]})");
}

TEST(CueLightConnection, ANewConnectionIsAnOffSACNInputWithOneLight) {
    const auto c = makeCueLightConnection();
    EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(c->interface().isEmpty());
    EXPECT_EQ(c->hostname(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(c->method(), Method::sACN);
    EXPECT_EQ(c->streamFraming(), OSCStreamFraming::slip);
    EXPECT_EQ(c->port(), 5005);
    EXPECT_EQ(texts(c->addresses()), std::vector<QString>{QStringLiteral("1/1")});
    EXPECT_TRUE(c->ignoreBundleTimeTags());
    EXPECT_EQ(c->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(c->info().name(), localized("CONNECTION_CUELIGHT_TITLE"));
    EXPECT_EQ(c->interfaceLabel(), localized("CONNECTION_COMMON_NETWORK_INTERFACE_DEFAULT_LABEL"));
}

TEST(CueLightConnection, TheStoredFormReadsBackAndRefusesWhatItCannotTake) {
    const auto c = CueLightConnection::decode(storedConnection());
    EXPECT_EQ(c->method(), Method::oscUdp);
    EXPECT_EQ(c->streamFraming(), OSCStreamFraming::plh);
    EXPECT_EQ(c->port(), 7000);
    EXPECT_TRUE(c->ignoreBundleTimeTags()) << "absent reads as true";
    // The stored connection is enabled, so its status begins as initialized, where a new
    // connection, being off, begins as disabled.
    EXPECT_EQ(c->info().status(), ConnectionStatus::initialized());
    ASSERT_EQ(c->addresses().size(), 3u);
    EXPECT_TRUE(c->addresses()[0].components);
    // An address that does not parse stays in the list with its text; only its components are
    // empty. Dropping it would lose what the operator typed.
    EXPECT_FALSE(c->addresses()[1].components);
    EXPECT_FALSE(c->addresses()[2].components) << "spaces are not trimmed";

    const auto written = c->encode();
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    // The keys are compared in sequence, so the order in which encode writes them counts. The last
    // key is written although the form that was read did not have it.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method",
                                              "streamFraming", "port", "addresses", "ignoreBundleTimeTags"}));
    // Once written, the form is stable: decoding it and encoding again gives the same JSON.
    EXPECT_EQ(CueLightConnection::decode(written)->encode(), written);

    // One wrong value for each round. Methods 1 and 4 are accepted in this test, 0 and 5 are
    // refused; a bare string is no address list, and a port given as text is not converted to a
    // number.
    for (const auto& [key, value] : std::vector<std::pair<const char*, stored::Json>>{
             {"method", 0}, {"method", 5}, {"streamFraming", 2}, {"addresses", "1/1"}, {"port", "5005"}}) {
        // A fresh copy in each round keeps the earlier damage out, so the exception can only come
        // from the key under test.
        auto bad = storedConnection();
        bad[key] = value;
        EXPECT_THROW(CueLightConnection::decode(bad), StoredValueError) << key << " " << value;
    }
    auto missing = storedConnection();
    // Unlike ignoreBundleTimeTags, the address list has no default on reading: without the key the
    // whole connection is refused.
    missing.erase("addresses");
    EXPECT_THROW(CueLightConnection::decode(missing), StoredValueError);
    auto sACN = storedConnection();
    sACN["method"] = 1;
    EXPECT_EQ(CueLightConnection::decode(sACN)->method(), Method::sACN);
}

TEST(CueLightConnectionAddress, ParsesExactlyTwoWholeNumbers) {
    using C = CueLightConnectionAddress::Components;
    // A sign is accepted on either number, and -0 reads as 0. The first number must lie in 0 to
    // 65535, so 65536 and -1 fail, while the second may be negative and reaches up to INT64_MAX;
    // one more overflows and gives nothing. Empty parts count as parts, so 1//1 has three. Digits
    // of other scripts are refused.
    const std::vector<std::pair<const char*, std::optional<C>>> cases{
        {"1/1", C{1, 1}},           {"+3/-4", C{3, -4}}, {"-0/7", C{0, 7}},  {"65535/9", C{65535, 9}},
        {"65536/1", std::nullopt}, {"-1/1", std::nullopt}, {"1//1", std::nullopt}, {"1/1/1", std::nullopt},
        {"1", std::nullopt},       {"/1", std::nullopt},   {"a/1", std::nullopt}, {"1/ 2", std::nullopt},
        {"+-1/1", std::nullopt},   {"1/9223372036854775807", C{1, INT64_MAX}},
        {"1/9223372036854775808", std::nullopt}, {"٣/1", std::nullopt}};
    // The texts are read as UTF-8 because the last case holds a digit outside ASCII; read as
    // Latin-1 it would turn into two other characters.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CueLightConnectionAddress::parseComponents(QString::fromUtf8(text)), expected) << text;
}

TEST(CueLightConnectionAddress, SuggestsTheLightAfterIt) {
    // For sACN the second number runs to 512 and then carries: 5/512 gives 6/1, and 63999/512
    // starts over at 1/1, as does a text outside the range. OSC has no such limit, so 1/600 gives
    // 1/601, and a lone number counts on alone. At INT64_MAX the second number returns to 1 and
    // the first stays: 2/1.
    const std::vector<std::tuple<const char*, Kind, const char*>> cases{
        {"5/512", Kind::sACN, "6/1"},   {"63999/512", Kind::sACN, "1/1"}, {"1/600", Kind::sACN, "1/1"},
        {"3/17", Kind::sACN, "3/18"},   {"0/5", Kind::sACN, "1/1"},       {"x", Kind::sACN, "1/1"},
        {"1/600", Kind::osc, "1/601"},  {"9", Kind::osc, "10"},           {"", Kind::osc, "1/1"},
        {"-3", Kind::osc, "-2"},        {"go", Kind::osc, "1/1"},
        {"2/9223372036854775807", Kind::osc, "2/1"},
    };
    for (const auto& [text, kind, next] : cases)
        EXPECT_EQ(CueLightConnectionAddress(QString::fromUtf8(text)).nextValue(kind), QString::fromUtf8(next)) << text;
}

TEST(CueLightConnection, EachMethodUsesTheLightsItCanReach) {
    const auto c = makeCueLightConnection();
    std::vector<CueLightConnectionAddress> list;
    // The cases sit at the edges: universe 0 and 64000 lie just outside the sACN range, slot 513
    // is one too many, 63999/512 is the last light, and x/1 does not parse.
    for (const char* t : {"0/1", "1/513", "63999/512", "64000/1", "x/1"}) list.emplace_back(QString::fromLatin1(t));
    c->setAddresses(list);
    // Asks the connection again on every call, so the same lambda shows the effect of a new
    // method. The result has one entry for each address, empty where the light cannot be used,
    // which keeps the places aligned with the list.
    auto usable = [&] {
        std::vector<bool> out;
        for (const auto& a : c->resolvedAddresses()) out.push_back(a.has_value());
        return out;
    };
    EXPECT_EQ(usable(), (std::vector<bool>{false, false, true, false, false}));
    c->setMethod(Method::oscUdp);
    // OSC only needs a text that parses, so the sACN limits no longer matter and x/1 alone is left
    // out.
    EXPECT_EQ(usable(), (std::vector<bool>{true, true, true, true, false}));
}

TEST(CueLightConnection, AddingAndRemovingLightsKeepsTheOrder) {
    const auto c = makeCueLightConnection();
    // The new text is counted on from the last light: 1/1 gives 1/2.
    c->addAddress();
    EXPECT_EQ(texts(c->addresses()), (std::vector<QString>{QStringLiteral("1/1"), QStringLiteral("1/2")}));
    // The id is copied, not referenced, because the address that holds it is destroyed by the
    // removal.
    const QUuid first = c->addresses().front().id;
    c->removeAddresses(first);
    EXPECT_EQ(texts(c->addresses()), std::vector<QString>{QStringLiteral("1/2")});
    c->removeAddresses(c->addresses().front().id);
    EXPECT_TRUE(c->addresses().empty());
    // With no last light to count on from, the first suggestion is 1/1 again.
    c->addAddress();
    EXPECT_EQ(texts(c->addresses()), std::vector<QString>{QStringLiteral("1/1")});
}

TEST(CueLightConnection, OnlyRealEditsAreSettingsChanges) {
    const auto c = makeCueLightConnection();
    int changes = 0;
    QObject::connect(c.get(), &ConnectionBase::settingsChanged, [&] { ++changes; });
    // The same texts under new ids are the same list.
    c->setAddresses({CueLightConnectionAddress(QStringLiteral("1/1"))});
    EXPECT_EQ(changes, 0);
    c->setUniversesReady({1});
    EXPECT_EQ(changes, 0) << "the handler's ready universes are no setting";

    // A new connection frames with SLIP, so this is a real edit and the first one counted.
    c->setStreamFraming(OSCStreamFraming::plh);
    c->setMethod(Method::oscTcpServer);
    EXPECT_EQ(c->streamFraming(), OSCStreamFraming::slip) << "a TCP method frames with SLIP";
    // The framing can still be set by hand under a TCP method; the forced SLIP happens at the
    // moment the method changes.
    c->setStreamFraming(OSCStreamFraming::plh);
    c->setMethod(Method::oscUdp);
    EXPECT_EQ(c->streamFraming(), OSCStreamFraming::plh) << "UDP leaves the framing alone";
    // Two framing edits and two method edits. The switch to TCP also reset the framing, yet it
    // counts once, so one call gives one signal.
    EXPECT_EQ(changes, 4);
}

TEST(CueLightConnection, ACopyIsOffAndOfTheSameKindOnly) {
    const auto source = CueLightConnection::decode(storedConnection());
    const auto copy = CueLightConnection::duplicate(*source);
    EXPECT_NE(copy->id(), source->id());
    // The source is enabled, so the copy has been switched off and has not merely kept a default.
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().name(), source->info().name());
    EXPECT_EQ(texts(copy->addresses()), texts(source->addresses()));
    // Only the connection gets a new id; its addresses keep theirs, so an address id is not unique
    // across connections.
    EXPECT_EQ(copy->addresses().front().id, source->addresses().front().id);
    EXPECT_EQ(copy->port(), 7000);
}

} // namespace
} // namespace kestrin
