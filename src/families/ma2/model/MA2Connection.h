#pragma once

#include "foundation/StoredJson.h"
#include "models/network/Connection.h"
#include "models/network/DescribedConnection.h"
#include "models/network/FieldForm.h"
#include "models/network/midi/MSCDeviceID.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

template <class C>
class ConnectionFields;

// The MIDI Show Control device a grandMA2 connection applies; all filters
// nothing.
struct MA2ConnectionMSC {
    MSCDeviceID deviceId = MSCDeviceID::all();
    friend bool operator==(const MA2ConnectionMSC&, const MA2ConnectionMSC&) = default;

    // All, a message to all-call, or the same device.
    bool passes(std::uint8_t messageDevice) const {
        return deviceId.isAll() || messageDevice == MSCDeviceID::allCallRaw || deviceId.raw == messageDevice;
    }

    // {"deviceId"}: 0-127 or 255; decode throws StoredValueError for 128-254.
    stored::Json encode() const;
    static MA2ConnectionMSC decode(const stored::Json& json);
};

// One grandMA2 console reporting its executors as MIDI Show Control: over
// UDP datagrams on port, from the console's MIDI output, or into a virtual
// MIDI input of ours named after the connection. The host is shown in log
// lines only. Main thread, as every connection.
class MA2Connection : public DescribedConnection<MA2Connection, Connection> {
    Q_OBJECT
public:
    static constexpr const char* storedName = "ma2Connections";
    enum class Method { udp = 1, midiInputConnection = 2, midiInput = 3 };

    static constexpr const char* defaultHostname = "10.0.0.0";
    static constexpr std::int64_t defaultPort = 6001;
    // The console's network range, which the editor keeps the port in.
    static constexpr std::int64_t minimumEditedPort = 6000;
    static constexpr std::int64_t maximumEditedPort = 6100;

    MA2Connection();
    ConnectionKind kind() const override { return ConnectionKind::ma2; }

    static const std::vector<Method>& allMethods();
    static QString label(Method method);
    // The port row's form: whole numbers from 6000 to 6100.
    static FieldForm portForm();

    // Each setter stores a changed value and hands the edit to the document.
    // The port is kept as set; a handler refuses one no socket takes.
    std::int64_t port() const { return port_; }
    void setPort(std::int64_t port);
    Method method() const { return method_; }
    void setMethod(Method method);
    MA2ConnectionMSC msc() const { return msc_; }
    void setMSC(MA2ConnectionMSC msc);
    // The console's MIDI output (method midiInputConnection); 0: none chosen.
    std::int32_t midiOutputIdentifier() const { return midiOutputIdentifier_; }
    void setMidiOutputIdentifier(std::int32_t identifier);
    // The id our virtual input was given (method midiInput), kept with the
    // show; a duplicate starts without one.
    std::optional<std::int32_t> midiInputIdentifier() const { return midiInputIdentifier_; }
    void setMidiInputIdentifier(std::optional<std::int32_t> identifier);

    // "id", "name", "enabled", "interface", "hostname", "port", "method"
    // (1-3), "msc", "midiInputIdentifier" (only when set) and
    // "midiOutputIdentifier"; all but "midiInputIdentifier" are required.
    // A duplicate leaves the virtual input's id out.
    static const ConnectionFields<MA2Connection>& fields();

private:
    std::int64_t port_ = defaultPort;
    Method method_ = Method::udp;
    MA2ConnectionMSC msc_;
    std::int32_t midiOutputIdentifier_ = 0;
    std::optional<std::int32_t> midiInputIdentifier_;
};

std::shared_ptr<MA2Connection> makeMA2Connection();

} // namespace kestrin
