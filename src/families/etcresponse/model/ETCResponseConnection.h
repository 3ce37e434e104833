#pragma once

#include "families/etcresponse/model/ResponseMessages.h"
#include "foundation/StoredJson.h"
#include "models/network/DescribedConnection.h"
#include "models/network/TimecodeActionsConnection.h"
#include "models/network/cuefeed/CueFeedConnection.h"
#include "models/network/midi/MSCCommand.h"
#include "models/network/midi/MSCCommandFormat.h"
#include "models/network/midi/MSCDeviceID.h"

#include <memory>

namespace kestrin {

template <class C>
class ConnectionFields;

// Which MIDI Show Control messages an ETC Response connection lets through;
// "all" filters nothing.
struct ETCResponseConnectionMSC {
    MSCDeviceID deviceId = MSCDeviceID::all();
    MSCCommandFormat commandFormat = MSCCommandFormat::all;
    MSCCommand command = MSCCommand::all;
    friend bool operator==(const ETCResponseConnectionMSC&, const ETCResponseConnectionMSC&) = default;

    // Device: all, a message to all-call, or the same code; format and
    // command: all or the same.
    bool passes(const MIDIShowControl& message) const;

    // {"deviceId", "commandFormat", "command"}, each its one-byte code; decode
    // throws StoredValueError for a missing member or an unknown code.
    stored::Json encode() const;
    static ETCResponseConnectionMSC decode(const stored::Json& json);
};

// One input from an ETC Response gateway: the UDP port its text datagrams
// arrive on, the interface, whether the group in hostname is joined, the
// gateway's format and line end, the show-control filter and whether its
// timecode drives the timecode actions. Main thread, as every connection.
class ETCResponseConnection : public DescribedConnection<ETCResponseConnection, CueFeedConnection>,
                              public TimecodeActionsConnection {
    Q_OBJECT
public:
    static constexpr const char* storedName = "smpteConnections";
    static constexpr const char* defaultHostname = "224.0.0.1";
    static constexpr std::int64_t defaultPort = 5004;

    ETCResponseConnection();
    ConnectionKind kind() const override { return ConnectionKind::etcResponse; }

    // Each setter stores a changed value and hands the edit to the document.
    ResponseGateway model() const { return model_; }
    void setModel(ResponseGateway model);
    ResponseTerminator terminator() const { return terminator_; }
    void setTerminator(ResponseTerminator terminator);
    bool isMulticast() const { return isMulticast_; }
    void setIsMulticast(bool multicast);
    ETCResponseConnectionMSC msc() const { return msc_; }
    void setMSC(ETCResponseConnectionMSC msc);
    bool timecodeActionsObserved() const override { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed) override;

    // "id", "name", "enabled", "interface", "hostname", "format" (1 or 2),
    // "terminator" (its text), "port", "isMulticast", "msc",
    // "timecodeActionsObserved". Only the first five are required; a
    // terminator text that is none of the four refuses the connection. A
    // port no socket takes is kept as stored (the handler will not start).
    static const ConnectionFields<ETCResponseConnection>& fields();

private:
    ResponseGateway model_ = ResponseGateway::smpte;
    ResponseTerminator terminator_ = ResponseTerminator::carriageReturn;
    bool isMulticast_ = false;
    ETCResponseConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
};

std::shared_ptr<ETCResponseConnection> makeETCResponseConnection();

} // namespace kestrin
