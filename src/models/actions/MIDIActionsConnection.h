#pragma once

#include "models/network/TimecodeActionsConnection.h"
#include "models/network/ActionsConnection.h"
#include "foundation/StoredJson.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

template <class C>
class ConnectionFields;

// The MIDI Show Control part of a MIDI actions source: the device id whose
// messages are acted on. 255 takes every message, 127 (the all-call id)
// only messages sent to all-call, a device number its own messages and
// all-call ones.
struct MIDIActionsConnectionMSC {
    static constexpr std::uint8_t allCallDeviceId = 0x7F;
    static constexpr std::uint8_t allDeviceId = 0xFF;
    std::uint8_t deviceId = allDeviceId;
    friend bool operator==(const MIDIActionsConnectionMSC&, const MIDIActionsConnectionMSC&) = default;

    // Whether a message addressed to that device passes.
    bool passes(std::uint8_t messageDevice) const;
};

// A MIDI remote-control source: a virtual input other programs send to, or a
// connection to another device's output. It uses neither interface nor host.
// A new one is disabled and waits for an output to be chosen. Main thread, as
// every connection.
class MIDIActionsConnection : public ActionsConnection, public TimecodeActionsConnection {
public:
    enum class Method { midiInputConnection = 1, midiInput = 2 };

    MIDIActionsConnection();

    ActionsConnectionKind kind() const override { return ActionsConnectionKind::midi; }
    std::shared_ptr<ActionsConnection> duplicate() const override;

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    void setMethod(Method method);
    // The output the input connects to (method midiInputConnection): its
    // unique id (0: none chosen) and its name, shown while it is missing.
    QString outputEndpoint() const { return outputEndpoint_; }
    std::int32_t midiOutputIdentifier() const { return midiOutputIdentifier_; }
    // Id 0 chooses none, whatever the name.
    void setOutputEndpoint(std::int32_t identifier, const QString& name);
    // The id our virtual input was last given (method midiInput), kept with
    // the show; a duplicate starts without one.
    std::optional<std::int32_t> midiInputIdentifier() const { return midiInputIdentifier_; }
    void setMidiInputIdentifier(std::optional<std::int32_t> identifier);
    MIDIActionsConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIActionsConnectionMSC msc);
    bool timecodeActionsObserved() const override { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed) override;

    // The stored object: "id", "name", "enabled", "method" (1 connection to
    // an output, 2 virtual input), "msc" {"deviceId"}, "midiInputIdentifier"
    // (only when set), "midiOutputIdentifier" (0 for none), "midiOutputName"
    // (the output's name, which the id cannot give back) and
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

    Method method_ = Method::midiInputConnection;
    QString outputEndpoint_;
    std::int32_t midiOutputIdentifier_ = 0;
    std::optional<std::int32_t> midiInputIdentifier_;
    MIDIActionsConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

// A new source with the defaults, its status record linked back to it.
std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection();

} // namespace kestrin
