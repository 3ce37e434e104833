#pragma once

#include "models/network/ActionsConnectionKind.h"
#include "models/network/ConnectionBase.h"

#include <memory>

namespace kestrin {

// The stored settings of one actions source (OSC or MIDI remote control): a
// connection whose kind is an actions kind. Main thread, as its base.
class ActionsConnection : public ConnectionBase {
public:
    virtual ActionsConnectionKind kind() const = 0;
    // A copy with a fresh identity, disabled, with the same name and
    // settings; its status reads disabled. None for a class that cannot be
    // copied (one kept only as it was stored).
    virtual std::shared_ptr<ActionsConnection> duplicate() const { return nullptr; }

protected:
    using ConnectionBase::ConnectionBase;
};

} // namespace kestrin
