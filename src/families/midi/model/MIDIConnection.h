#pragma once

#include "models/network/TimecodeActionsConnection.h"
#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/midi/MIDIInput.h"
#include "models/network/midi/MSCCommand.h"
#include "models/network/midi/MSCDeviceID.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrin {

template <class C>
class ConnectionFields;

// Which MIDI Show Control messages a MIDI connection lets through; the
// "all" values filter nothing.
struct MIDIConnectionMSC {
    static constexpr std::uint8_t allDevices = MSCDeviceID::allRaw;
    static constexpr std::uint8_t allCommandFormats = 0xFF;
    std::uint8_t deviceId = allDevices; // 0-126, 127 all-call only, 255 all
    std::uint8_t commandFormat = allCommandFormats;
    MSCCommand command = MSCCommand::all;
    friend bool operator==(const MIDIConnectionMSC&, const MIDIConnectionMSC&) = default;

    // Device (see MSCDeviceID::passes); format and command: all or the
    // same. A filter command of none lets nothing by.
    bool passes(std::uint8_t messageDevice, std::uint8_t messageFormat, MSCCommand messageCommand) const;

    // {"deviceId", "commandFormat", "command"}, each its raw byte; decode
    // throws StoredValueError for a missing member or a value no filter has.
    stored::Json encode() const;
    static MIDIConnectionMSC decode(const stored::Json& json);
};

// One MIDI input of the show: a connection to another program's or device's
// output, or a virtual input of ours named after the connection. A new one is
// disabled; interface and host are kept for the common shape only. Main
// thread, as every connection.
class MIDIConnection : public DescribedConnection<MIDIConnection, MIDIInputSettings<Connection>>,
                       public TimecodeActionsConnection {
public:
    static constexpr const char* storedName = "midiConnections";

    static constexpr const char* defaultHostname = "236.11.11.11";

    MIDIConnection();

    ConnectionKind kind() const override { return ConnectionKind::midi; }

    // Each setter stores a changed value and hands the edit to the document.
    MIDIConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIConnectionMSC msc);
    bool timecodeActionsObserved() const override { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed) override;

    // A disabled copy with the same name and settings, without the virtual
    // input's identifier.
    void copySettings(const MIDIConnection& other);

    // "id", "name", "enabled", "interface", "hostname", "method" (1 or 2),
    // "msc", "midiInputIdentifier" (only when set), "midiOutputIdentifier"
    // and "timecodeActionsObserved". Every member but "midiInputIdentifier"
    // and "timecodeActionsObserved" is required; StoredValueError for a
    // missing or wrong one. The status is initialized or disabled by
    // "enabled".
    static const ConnectionFields<MIDIConnection>& fields();

private:
    MIDIConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

std::shared_ptr<MIDIConnection> makeMIDIConnection();

} // namespace kestrin
