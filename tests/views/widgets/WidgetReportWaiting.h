#pragma once

#include "support/Fixtures.h"

#include <chrono>

namespace kestrin::test {

// A widget reports an edit one interaction pause after its last one: the
// value read() gives once it equals expected, or its last reading after two
// seconds.
template <class Read, class Value>
auto readOnceReported(Read read, const Value& expected) {
    auto value = read();
    spinUntil(
        [&] {
            value = read();
            return value == expected;
        },
        std::chrono::seconds(2));
    return value;
}

} // namespace kestrin::test
