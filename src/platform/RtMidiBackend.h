#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// MIDI input over RtMidi 5: the ALSA sequencer in the application, JACK where
// there is no sound hardware (the tests). The API is chosen at construction
// and never changes.
//
// Threads: any thread may call; the port list and the ports sit behind a
// mutex. Received messages reach an input's receiver on RtMidi's own thread,
// each whole (a System Exclusive message as one), in arrival order.
class RtMidiBackend {
public:
    enum class Api { alsa, jack };

    // Another program's or device's MIDI output, which an input can connect to.
    struct Endpoint {
        // Derived from the name (Linux MIDI has no persistent unique ids), so
        // that it stays the same across restarts while the name does; see
        // uniqueIdsFor for outputs that share a name.
        std::int32_t uniqueId = 0;
        std::string name;
        friend bool operator==(const Endpoint&, const Endpoint&) = default;
    };

    using Receiver = std::function<void(std::span<const std::uint8_t> message)>;

    // An open input; closing it (destruction) ends the deliveries before it returns.
    class Input {
    public:
        virtual ~Input() = default;
    };

    RtMidiBackend(Api api, std::string clientName);
    ~RtMidiBackend();
    RtMidiBackend(const RtMidiBackend&) = delete;
    RtMidiBackend& operator=(const RtMidiBackend&) = delete;

    Api api() const { return api_; }
    // Opens the client that lists the endpoints; the error text when the MIDI
    // system refuses (no sequencer, no JACK server).
    std::optional<std::string> start();
    bool isStarted() const;

    // The outputs present now, in the system's order; empty before start.
    std::vector<Endpoint> outputEndpoints() const;

    // A virtual input other programs send to, named so.
    std::unique_ptr<Input> openVirtualInput(const std::string& name, Receiver receiver, std::string& error);
    // An input connected to the output of that unique id.
    std::unique_ptr<Input> connectInput(std::int32_t endpointId, Receiver receiver, std::string& error);

    // FNV-1a of the name, as a signed 32-bit value; never 0 (0 means none).
    static std::int32_t uniqueIdFor(const std::string& name);
    // The ids of outputs listed in this order, all distinct: the first
    // output of a name takes uniqueIdFor(name), so an output alone with its
    // name keeps the id a show stored for it; each later output of the same
    // name (two devices of one model), and any id already taken, is
    // derived again from the name and its count until it is free.
    static std::vector<std::int32_t> uniqueIdsFor(const std::vector<std::string>& names);

private:
    struct Impl;
    const Api api_;
    const std::string clientName_;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrin
