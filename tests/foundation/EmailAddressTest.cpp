/*
 * Checks that an address is accepted only when the whole text, apart from surrounding white space,
 * is one address; a line break at the end is trimmed, one inside the text is refused.
 */
#include "foundation/EmailAddress.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(EmailAddress, CheckMatchesTheWholeTrimmedText) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"ops@example.org", true},
        {"  first.last+tag@mail.example.co.uk \n", true},
        {"o'neil@theatre-house.de", true},
        {"name@", false},
        {"@example.org", false},
        {"name@example", false},
        {"name@@example.org", false},
        {"first..last@example.org", false},
        {".first@example.org", false},
        {"name@-example.org", false},
        {"name@example.org.", false},
        {"write to ops@example.org today", false},
        {"ops@example.org and more", false},
        {"mailto:ops@example.org", false},
        {"ops@example.org\nBcc: x@example.org", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
    // Every character here is allowed, so only the length can rule it out; SMTP limits the part
    // before the @ to 64 octets.
    EXPECT_FALSE(isValidEmailAddress(QString(300, 'a') + "@example.org"));
}

} // namespace
} // namespace kestrin
