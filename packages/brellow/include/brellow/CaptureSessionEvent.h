/*
 * Defines the value a session puts on its event stream: a variant that holds one happening at a
 * time and compares by case and contents.
 */
#pragma once

#include "brellow/CaptureDeviceInfo.h"
#include "brellow/CaptureStream.h"

#include <string>
#include <variant>

namespace brellow {

struct CaptureSessionEvent {
    struct RuntimeError {
        std::string error;
        friend bool operator==(const RuntimeError&, const RuntimeError&) = default;
    };
    struct DeviceConnected {
        CaptureDeviceInfo device;
        friend bool operator==(const DeviceConnected&, const DeviceConnected&) = default;
    };
    // Besides the device observers, the session yields this when a camera's delivery ends because
    // the device went away, so one unplugged camera may be reported twice.
    struct DeviceDisconnected {
        CaptureDeviceInfo device;
        friend bool operator==(const DeviceDisconnected&, const DeviceDisconnected&) = default;
    };
    struct Interrupted {
        friend bool operator==(const Interrupted&, const Interrupted&) = default;
    };
    struct InterruptionEnded {
        friend bool operator==(const InterruptionEnded&, const InterruptionEnded&) = default;
    };
    // A default-constructed event holds a RuntimeError, the first alternative.
    std::variant<RuntimeError, DeviceConnected, DeviceDisconnected, Interrupted, InterruptionEnded> value;
    friend bool operator==(const CaptureSessionEvent&, const CaptureSessionEvent&) = default;
};

// The session's happenings, in the order they came.
using CaptureSessionEvents = CaptureStream<CaptureSessionEvent>;

} // namespace brellow
