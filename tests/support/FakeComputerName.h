#pragma once

// A computer name the test sets and changes. Tests use it in place of the
// system's, whose watch opens the D-Bus system bus (and Qt's D-Bus thread).

#include "platform/ComputerName.h"

#include <string>
#include <utility>

namespace kestrin::test {

class FakeComputerName : public ComputerName {
public:
    explicit FakeComputerName(std::string name = "Test Computer") : ComputerName(std::move(name)) {}
    void rename(std::string name) { setCurrent(std::move(name)); }
};

} // namespace kestrin::test
