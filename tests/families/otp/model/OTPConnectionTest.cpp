// The OTP settings: system numbers from typed text, the stored form and the
// refusals of a stored document.
#include "families/otp/model/OTPConnection.h"

#include "foundation/StoredJson.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

using Numbers = std::vector<std::uint8_t>;

TEST(OTPConnection, SystemNumbersFromText) {
    const struct {
        const char* text;
        Numbers expected;
    } cases[] = {
        {"12, 3, 3, 250, 0", {3, 12}},
        {"1-5", {1, 5}},
        {"", {}},
        {"99999999999999999999999, 7", {7}},
        {"abc200def201", {200}},
    };
    for (const auto& c : cases) EXPECT_EQ(OTPConnection::systemNumbers(c.text), c.expected) << c.text;

    const auto connection = makeOTPConnection();
    EXPECT_FALSE(connection->enabled());
    EXPECT_EQ(connection->hostname(), "placeholder");
    EXPECT_EQ(connection->systemNumbers(), Numbers{1});
    connection->setSystemNumbersString("12, 3, 3, 250, 0");
    EXPECT_EQ(connection->systemNumbers(), (Numbers{3, 12}));
    EXPECT_EQ(connection->systemNumbersString(), "12, 3, 3, 250, 0");
}

TEST(OTPConnection, StoredFormKeepsOrderAndRefusesRepeats) {
    const auto connection = makeOTPConnection();
    connection->setSystemNumbers({5, 2});
    const auto json = connection->encode();
    EXPECT_EQ(json["systemNumbers"], stored::Json::array({5, 2}));
    EXPECT_FALSE(json.contains("systemNumbersString"));
    const auto read = OTPConnection::decode(json);
    EXPECT_EQ(read->systemNumbers(), (Numbers{5, 2}));
    EXPECT_EQ(read->systemNumbersString(), "5,2");
    for (const auto& bad : {stored::Json::array({2, 2}), stored::Json::array({300}), stored::Json("1")}) {
        auto copy = json;
        copy["systemNumbers"] = bad;
        EXPECT_THROW(OTPConnection::decode(copy), StoredValueError) << bad.dump();
    }
    const auto duplicate = OTPConnection::duplicate(*read);
    EXPECT_NE(duplicate->id(), read->id());
    EXPECT_EQ(duplicate->systemNumbers(), read->systemNumbers());
    EXPECT_FALSE(duplicate->enabled());
}

} // namespace
} // namespace kestrin
