#pragma once

#include "models/network/TimecodeActionsConnection.h"
#include "models/network/ActionsConnection.h"
#include "foundation/StoredJson.h"
#include "models/network/midi/MIDIInput.h"
#include "models/network/midi/MSCDeviceID.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

template <class C>
class ConnectionFields;

// The MIDI Show Control part of a MIDI actions source: the device id whose
// messages are acted on (see MSCDeviceID::passes).
struct MIDIActionsConnectionMSC {
    static constexpr std::uint8_t allCallDeviceId = MSCDeviceID::allCallRaw;
    static constexpr std::uint8_t allDeviceId = MSCDeviceID::allRaw;
    std::uint8_t deviceId = allDeviceId;
    friend bool operator==(const MIDIActionsConnectionMSC&, const MIDIActionsConnectionMSC&) = default;

    // Whether a message addressed to that device passes.
    bool passes(std::uint8_t messageDevice) const { return MSCDeviceID{deviceId}.passes(messageDevice); }
};

// A MIDI remote-control source: a virtual input other programs send to, or a
// connection to another device's output. It uses neither interface nor host.
// A new one is disabled and waits for an output to be chosen. Main thread, as
// every connection.
class MIDIActionsConnection : public MIDIInputSettings<ActionsConnection>, public TimecodeActionsConnection {
public:
    MIDIActionsConnection();

    ActionsConnectionKind kind() const override { return ActionsConnectionKind::midi; }
    std::shared_ptr<ActionsConnection> duplicate() const override;

    // Each setter stores a changed value and hands the edit to the document.
    MIDIActionsConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIActionsConnectionMSC msc);
    bool timecodeActionsObserved() const override { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed) override;

    // The stored object: "id", "name", "enabled", "method" (1 connection to
    // an output, 2 virtual input), "msc" {"deviceId"}, "midiInputIdentifier"
    // (only when set), "midiOutputIdentifier" (0 for none) and
    // "timecodeActionsObserved".
    stored::Json encode() const;
    // Throws StoredValueError for a missing or wrong required member; without
    // "name" the source takes the kind's name, without
    // "timecodeActionsObserved" false.
    static std::shared_ptr<MIDIActionsConnection> decode(const stored::Json& json);

    // The stored members after the common ones, in their key order; editors
    // draw their standard rows from it.
    static const ConnectionFields<MIDIActionsConnection>& fields();

private:
    MIDIActionsConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

// A new source with the defaults, its status record linked back to it.
std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection();

} // namespace kestrin
