#pragma once

#include <QUuid>

#include <cstring>
#include <map>
#include <set>

namespace kestrin {

// The indexes that id lists from stored files are read through. A tree, not
// a hash: QUuid's hash folds the id with XOR, so crafted (or merely
// sequential) ids make long probe chains. The order compares the 16 bytes at
// once, where QUuid's own operator< first works out each side's variant.
struct UuidLess {
    bool operator()(const QUuid& a, const QUuid& b) const noexcept {
        static_assert(sizeof(QUuid) == 16);
        return std::memcmp(&a, &b, sizeof(QUuid)) < 0;
    }
};

template <class Value>
using UuidMap = std::map<QUuid, Value, UuidLess>;
using UuidSet = std::set<QUuid, UuidLess>;

} // namespace kestrin
