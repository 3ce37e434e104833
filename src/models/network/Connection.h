#pragma once

#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionKind.h"

namespace kestrin {

// The stored settings of one show-control connection; one class per kind.
// Stored with the keys "id", "name", "enabled" first, then "interface" and
// "hostname" where the family keeps them, then the family's own keys.
// Main thread, as its base.
class Connection : public ConnectionBase {
public:
    virtual ConnectionKind kind() const = 0;

protected:
    using ConnectionBase::ConnectionBase;
};

} // namespace kestrin
