// Which custom OSC variables a message reaches, and the address parts each
// keeps: plain text prefixes, no wildcards.
#include "families/customosc/model/CustomOSCAddressMatching.h"

#include <gtest/gtest.h>

namespace kestrin {
// Its own namespace: test sources are compiled several to a unit.
namespace custom_osc_address_matching_test {
namespace {

using Parts = std::vector<std::string>;

// One row of the table: a variable's configured address, the address of an incoming message, and
// the parts left over after the prefix. extraParts is compared only where matches is true, so
// refused rows leave it empty.
struct Case {
    const char* variable;
    const char* message;
    bool matches;
    Parts extraParts;
};

TEST(CustomOSCAddressMatching, PrefixesAndTheirExtraParts) {
    // A prefix has to end at a component boundary: /kestrin/addressX begins with the variable's
    // text but is refused, while /kestrin/address/7/x leaves 7 and x. A trailing slash in the
    // message leaves one empty part.
    const std::vector<Case> cases{
        {"/kestrin/address", "/kestrin/address", true, {}},
        {"/kestrin/address", "/kestrin/address/7/x", true, {"7", "x"}},
        {"/kestrin/address", "/kestrin/addressX", false, {}},
        {"/kestrin/address", "/kestrin/address/", true, {""}},
        {"/kestrin/address", "/kestrin", false, {}},
        {"/a/", "/a/b", true, {"b"}},
        {"/a/", "/a", false, {}},
        {"/show/cue", "/show/cue/12/go", true, {"12", "go"}},
        {"/show/cue", "/show//cue", false, {}},
        {"", "/x/y", true, {"x", "y"}},
        {"/", "/x/y", true, {"x", "y"}},
        {"/*", "/x", false, {}},
        {"/a/b", "/a/b//c", true, {"", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " <- " + c.message);
        // The yes-or-no answer and the full match are asked separately and must agree on each row.
        EXPECT_EQ(CustomOSCAddressMatching::matches(c.variable, c.message), c.matches);
        const auto values = CustomOSCAddressMatching::match(OSCAddressVariable(3, c.variable),
                                                            OSCMessage{c.message, {OSCArguments::int32(5)}});
        ASSERT_EQ(values.has_value(), c.matches);
        // A refused row has no values to read, so it ends here, before the optional is
        // dereferenced.
        if (!values) continue;
        EXPECT_EQ(values->extraParts, c.extraParts);
        ASSERT_EQ(values->arguments.size(), 1u);
        EXPECT_EQ(values->arguments[0], OSCArguments::int32(5));
    }
}

// Only the leading slash is dropped and the rest is split at each further slash, so /a/ gives a
// and an empty part.
TEST(CustomOSCAddressMatching, AddressPartsKeepEmptyComponents) {
    EXPECT_EQ(CustomOSCAddressMatching::addressParts("/a/b"), (Parts{"a", "b"}));
    EXPECT_EQ(CustomOSCAddressMatching::addressParts("/a/"), (Parts{"a", ""}));
    EXPECT_EQ(CustomOSCAddressMatching::addressParts("/"), (Parts{""}));
    EXPECT_EQ(CustomOSCAddressMatching::addressParts("//x"), (Parts{"", "x"}));
}

} // namespace
} // namespace custom_osc_address_matching_test
} // namespace kestrin
