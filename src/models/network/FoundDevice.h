#pragma once

#include "models/network/ConnectionKind.h"

namespace kestrin {

// A device a family's discovery heard (a console, a workspace) that the
// operator may turn into a connection. The family derives its own record from
// this and registers how a connection is made from it (ConnectionType's
// fromFoundDevice); nothing else reads what the record holds.
class FoundDevice {
public:
    virtual ~FoundDevice() = default;
    // The kind of connection the device becomes.
    virtual ConnectionKind connectionKind() const = 0;

protected:
    FoundDevice() = default;
    FoundDevice(const FoundDevice&) = default;
    FoundDevice(FoundDevice&&) = default;
    FoundDevice& operator=(const FoundDevice&) = default;
    FoundDevice& operator=(FoundDevice&&) = default;
};

} // namespace kestrin
