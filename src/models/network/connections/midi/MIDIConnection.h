#pragma once

#include "models/network/Connection.h"
#include "models/network/connections/midi/MSCCommand.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace kestrin {

// Which MIDI Show Control messages a MIDI connection lets through; the
// "all" values filter nothing.
struct MIDIConnectionMSC {
    static constexpr std::uint8_t allDevices = 0xFF;
    static constexpr std::uint8_t allCommandFormats = 0xFF;
    std::uint8_t deviceId = allDevices; // 0-126, 127 all-call only, 255 all
    std::uint8_t commandFormat = allCommandFormats;
    MSCCommand command = MSCCommand::all;
    friend bool operator==(const MIDIConnectionMSC&, const MIDIConnectionMSC&) = default;

    // Device: all, an all-call message, or the same number; format and
    // command: all or the same. A filter command of none lets nothing by.
    bool passes(std::uint8_t messageDevice, std::uint8_t messageFormat, MSCCommand messageCommand) const;
};

// One MIDI input of the show: a connection to another program's or device's
// output, or a virtual input of ours named after the connection. Main
// thread, as every connection.
class MIDIConnection : public Connection {
public:
    enum class Method { midiInputConnection = 1, midiInput = 2 };

    MIDIConnection();

    ConnectionKind kind() const override { return ConnectionKind::midi; }

    // Each setter stores a changed value and hands the edit to the document.
    Method method() const { return method_; }
    void setMethod(Method method);
    // The output's name (method midiInputConnection); empty: none chosen.
    QString outputEndpoint() const { return outputEndpoint_; }
    void setOutputEndpoint(const QString& endpoint);
    MIDIConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIConnectionMSC msc);
    bool timecodeActionsObserved() const { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed);

    // A disabled copy with the same name and settings.
    void copySettings(const MIDIConnection& other);

private:
    Method method_ = Method::midiInputConnection;
    QString outputEndpoint_;
    MIDIConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

std::shared_ptr<MIDIConnection> makeMIDIConnection();

} // namespace kestrin
