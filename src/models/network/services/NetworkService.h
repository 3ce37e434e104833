#pragma once

#include <cstdint>

namespace kestrin {

class NetworkModel;

// An application-wide service a family runs beside its handlers (a console
// discovery, the MIDI client). The coordinator's wiring hands it to the
// network model with provide<T>; the model starts it with each run, stops it
// at each stop and adds its found devices to its count, without knowing the
// family. Main thread.
class NetworkService {
public:
    enum class Starts { beforeHandlers, afterHandlers };

    virtual ~NetworkService() = default;
    // A service the handlers open through starts before them; a discovery,
    // which only reads the model, after them.
    virtual Starts starts() const { return Starts::afterHandlers; }
    virtual void startWithNetwork(NetworkModel& model) = 0;
    // After the handlers have stopped.
    virtual void stopWithNetwork() = 0;
    virtual std::int64_t discoveredDevicesCount() const { return 0; }
};

} // namespace kestrin
