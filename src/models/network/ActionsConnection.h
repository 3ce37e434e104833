#pragma once

#include "models/network/ActionsConnectionKind.h"
#include "models/network/ConnectionBase.h"

namespace kestrin {

// The stored settings of one actions source (OSC or MIDI remote control): a
// connection whose kind is an actions kind. Main thread, as its base.
class ActionsConnection : public ConnectionBase {
public:
    virtual ActionsConnectionKind kind() const = 0;

protected:
    using ConnectionBase::ConnectionBase;
};

} // namespace kestrin
