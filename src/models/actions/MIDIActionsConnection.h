#pragma once

#include "models/network/ActionsConnection.h"
#include "foundation/StoredJson.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>

namespace kestrin {

// The MIDI Show Control part of a MIDI actions source: the device id whose
// messages are acted on (127 is the all-call id: every device).
struct MIDIActionsConnectionMSC {
    static constexpr std::uint8_t allCallDeviceId = 0x7F;
    std::uint8_t deviceId = allCallDeviceId;
    friend bool operator==(const MIDIActionsConnectionMSC&, const MIDIActionsConnectionMSC&) = default;
};

// A MIDI remote-control source: a virtual input other programs send to, or a
// connection to another device's output. It uses neither interface nor host.
// Main thread, as every connection.
class MIDIActionsConnection : public ActionsConnection {
public:
    enum class Method { midiInput, midiInputConnection };

    MIDIActionsConnection();

    ActionsConnectionKind kind() const override { return ActionsConnectionKind::midi; }

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    void setMethod(Method method);
    // The output endpoint the input connects to (method midiInputConnection).
    QString outputEndpoint() const { return outputEndpoint_; }
    void setOutputEndpoint(const QString& endpoint);
    MIDIActionsConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIActionsConnectionMSC msc);
    bool timecodeActionsObserved() const { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed);

    // The stored object: "id", "name", "enabled", "method" (1 connection to
    // an output, 2 virtual input), "msc" {"deviceId"}, "midiOutputIdentifier"
    // (the output's id, derived from its name here, 0 for none),
    // "midiOutputName" and "timecodeActionsObserved".
    stored::Json encode() const;
    // Throws StoredValueError for a missing or wrong required member.
    static std::shared_ptr<MIDIActionsConnection> decode(const stored::Json& json);

private:
    Method method_ = Method::midiInput;
    QString outputEndpoint_;
    MIDIActionsConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

// A new source with the defaults, its status record linked back to it.
std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection();

} // namespace kestrin
