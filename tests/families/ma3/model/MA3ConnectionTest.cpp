// A grandMA3 connection's stored form, defaults, copies and its prefix check.
#include "families/ma3/model/MA3Connection.h"

#include "models/network/ConnectionStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace ma3_connection_test {
namespace {

using Json = stored::Json;

// Names come out in the object's own iteration order, so comparing them with a list checks the
// order of the written keys as well as which keys are there.
std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [key, value] : object.items()) names.push_back(key);
    return names;
}

// Apart from the method, the settings here differ from a new connection's defaults (port 8010
// against 8000, version 2 against 3), so a value that decode dropped would show up as a default.
// Parsing afresh on each call gives a test its own copy to alter.
Json storedConnection() {
    return Json::parse(R"({
      "id": "0A1B2C3D-0000-4000-8000-0000000000A3", "name": "Desk <b>A</b>", "enabled": true,
      "interface": "eth0", "hostname": "10.0.0.9", "method": 1, "port": 8010, "version": 2,
      "prefix": "/GMA3/", "futureKey": 1
    })");
}

TEST(MA3ConnectionStoredForm, ANewConnectionWritesTheDefaults) {
    const auto connection = makeMA3Connection();
    const Json json = connection->encode();
    EXPECT_EQ(keys(json), (std::vector<std::string>{"id", "name", "enabled", "interface", "hostname", "method", "port",
                                                    "version", "prefix"}));
    EXPECT_EQ(json.at("name"), "grandMA3");
    EXPECT_EQ(json.at("enabled"), false);
    EXPECT_EQ(json.at("interface"), "");
    EXPECT_EQ(json.at("hostname"), "10.0.0.0");
    EXPECT_EQ(json.at("method"), 1);
    EXPECT_EQ(json.at("port"), 8000);
    EXPECT_EQ(json.at("version"), 3);
    EXPECT_EQ(json.at("prefix"), "");
    // The status follows the enabled flag: disabled here, while the stored connection below, with
    // enabled true, comes back as initialized.
    EXPECT_EQ(connection->info().status(), ConnectionStatus::disabled());
}

TEST(MA3ConnectionStoredForm, AStoredConnectionComesBackAndIsWrittenAgainTheSame) {
    const auto connection = MA3Connection::decode(storedConnection());
    EXPECT_EQ(connection->info().name(), QStringLiteral("Desk <b>A</b>"));
    EXPECT_EQ(connection->info().status(), ConnectionStatus::initialized());
    EXPECT_EQ(connection->port(), 8010);
    EXPECT_EQ(connection->version(), MA3Version::v221_X);
    // Kept as typed: validation happens where it is used.
    EXPECT_EQ(connection->prefix(), QStringLiteral("/GMA3/"));
    // The key that a connection has no field for is lost on the way through. Comparing the dumped
    // texts makes key order and number format count, not just the values.
    Json expected = storedConnection();
    expected.erase("futureKey");
    EXPECT_EQ(connection->encode().dump(), expected.dump());
}

TEST(MA3ConnectionStoredForm, TheMethodIsNeverReadAndOddVersionsAreTheNewestLine) {
    struct Case {
        const char* what;
        const char* key;
        Json value; // null: removed
        MA3Version version;
    };
    // The first two cases leave the stored version 2 alone, hence v221_X. Of the version numbers,
    // 1 gives v211_X, while 0 and 99 end up where 3 does, at v250_X, and do not throw.
    const Case cases[] = {
        {"a TCP method", "method", 2, MA3Version::v221_X},
        {"no method", "method", nullptr, MA3Version::v221_X},
        {"version 1", "version", 1, MA3Version::v211_X},
        {"version 3", "version", 3, MA3Version::v250_X},
        {"version 0", "version", 0, MA3Version::v250_X},
        {"version 99", "version", 99, MA3Version::v250_X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json json = storedConnection();
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        const auto connection = MA3Connection::decode(json);
        EXPECT_EQ(connection->method(), MA3Connection::Method::udp);
        EXPECT_EQ(connection->version(), c.version);
    }
}

TEST(MA3ConnectionStoredForm, RefusesWhatNoConnectionHolds) {
    struct Case {
        const char* what;
        const char* key;
        Json value; // null: removed
    };
    // An integer outside the known versions is accepted, but a value of another type is not
    // converted: 2.5 is not cut to 2, true is not taken as 1, and the text "3" is not parsed.
    const Case cases[] = {
        {"version as text", "version", "3"},
        {"version as a fraction", "version", 2.5},
        {"version as a Boolean", "version", true},
        {"no version", "version", nullptr},
        {"no port", "port", nullptr},
        {"a port as text", "port", "8000"},
        {"no prefix", "prefix", nullptr},
        {"a prefix as a number", "prefix", 3},
        {"no hostname", "hostname", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One key is altered in an otherwise decodable object, so the exception can be put down to
        // that key.
        Json json = storedConnection();
        if (c.value.is_null())
            json.erase(c.key);
        else
            json[c.key] = c.value;
        EXPECT_THROW(MA3Connection::decode(json), StoredValueError);
    }
    // Kept as stored: the handler refuses to bind it.
    Json farPort = storedConnection();
    // 70000 is above 65535, so the port has to be held in a type wider than 16 bits; a narrower
    // one would wrap it to 4464.
    farPort["port"] = 70000;
    EXPECT_EQ(MA3Connection::decode(farPort)->port(), 70000);
}

TEST(MA3ConnectionStoredForm, ADuplicateIsDisabledWithTheSameSettings) {
    const auto source = MA3Connection::decode(storedConnection());
    const auto copy = MA3Connection::duplicate(*source);
    EXPECT_NE(copy->id(), source->id());
    EXPECT_EQ(copy->info().name(), QStringLiteral("Desk <b>A</b>"));
    // The source is enabled, so this shows the flag being reset and not carried over. The id is
    // the other thing that differs, while the name is taken over without a suffix.
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(copy->info().status(), ConnectionStatus::disabled());
    EXPECT_EQ(copy->interface(), QStringLiteral("eth0"));
    EXPECT_EQ(copy->hostname(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(copy->port(), 8010);
    EXPECT_EQ(copy->version(), MA3Version::v221_X);
    EXPECT_EQ(copy->prefix(), QStringLiteral("/GMA3/"));
}

TEST(MA3ConnectionEdits, OnlyAChangedValueIsHandedOn) {
    const auto connection = makeMA3Connection();
    int changed = 0;
    // With no context object the lambda runs directly inside the emitting setter, so the counter
    // is up to date as soon as the setter returns.
    QObject::connect(connection.get(), &ConnectionBase::settingsChanged, [&changed] { ++changed; });
    // These three are the values a new connection already has. A null QString equals an empty one,
    // so it does not count as a change of the prefix.
    connection->setPort(8000);
    connection->setVersion(MA3Version::v250_X);
    connection->setPrefix(QString());
    EXPECT_EQ(changed, 0);
    // Four changing calls give four signals; the two prefix edits, "g" and then "gm", are not
    // gathered into one.
    connection->setPort(8001);
    connection->setVersion(MA3Version::v211_X);
    connection->setPrefix(QStringLiteral("g"));
    connection->setPrefix(QStringLiteral("gm"));
    EXPECT_EQ(changed, 4);
}

TEST(MA3ConnectionForms, ThePortRowTakes1024To65535) {
    // The form's range is narrower than what decode lets through: a stored 70000 is still loaded.
    const auto form = MA3Connection::portForm();
    EXPECT_EQ(form.minimum, 1024);
    EXPECT_EQ(form.maximum, 65535);
}

TEST(MA3PrefixValidation, ClassifiesWhatAnOperatorTypes) {
    using C = MA3Prefix::Case;
    struct Case {
        const char* text;
        C kind;
        const char* prefix;
    };
    // At most one slash goes from each end and the rest is lower-cased, so "gma3//" keeps a slash
    // and "/" is valid with nothing left, unlike the empty text. The reserved name is matched
    // after that step and as a whole, which is why "/kestrin/x" passes.
    const Case cases[] = {
        {"", C::empty, ""},
        {"kestrin", C::reserved, ""},
        {"/kestrin", C::reserved, ""},
        {"/Kestrin/", C::reserved, ""},
        {"KESTRIN/", C::reserved, ""},
        {"/kestrin/x", C::valid, "kestrin/x"},
        {"GMA3", C::valid, "gma3"},
        {"/gma3/", C::valid, "gma3"},
        {"gma3//", C::valid, "gma3/"},
        {"a/b", C::valid, "a/b"},
        {"/", C::valid, ""},
        {"gma 3", C::invalid, ""},
        {"gmä3", C::invalid, ""},
        {"gma\t3", C::invalid, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = MA3Prefix::validating(QString::fromUtf8(c.text));
        EXPECT_EQ(result.kind(), c.kind);
        EXPECT_EQ(result.prefix(), QString::fromUtf8(c.prefix));
    }
    EXPECT_EQ(MA3Prefix::validating("GMA3"), MA3Prefix::validating("/gma3"));
    EXPECT_FALSE(MA3Prefix::validating("gma3") == MA3Prefix::validating("gma"));
    // An invalid result carries an empty prefix and not the typed text, so two different invalid
    // inputs compare equal.
    EXPECT_EQ(MA3Prefix::validating("a b"), MA3Prefix::validating("ä"));
}

} // namespace
} // namespace ma3_connection_test
} // namespace kestrin
