#pragma once

#include "brellow/CaptureDeviceInfo.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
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
    std::variant<RuntimeError, DeviceConnected, DeviceDisconnected, Interrupted, InterruptionEnded> value;
    friend bool operator==(const CaptureSessionEvent&, const CaptureSessionEvent&) = default;
};

// An unbounded stream of events: any thread yields, any thread reads; after
// finish the reader gets what is left, then none.
class CaptureSessionEvents {
public:
    void yield(CaptureSessionEvent event);
    void finish();
    // Waits for the next event; none once finished and drained.
    std::optional<CaptureSessionEvent> next();
    // The next event if one is waiting.
    std::optional<CaptureSessionEvent> tryNext();
    // Called on the yielding thread after each event is queued, so that a
    // reader need not poll; none to stop.
    void setArrivalHandler(std::function<void()> handler);

private:
    std::mutex lock_;
    std::function<void()> arrival_;
    std::condition_variable arrived_;
    std::deque<CaptureSessionEvent> pending_;
    bool finished_ = false;
};

} // namespace brellow
