#pragma once

#include "models/actions/ActionsConnection.h"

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
// connection to another device's output.
class MIDIActionsConnection : public ActionsConnection {
public:
    enum class Method { midiInput, midiInputConnection };

    MIDIActionsConnection();

    ActionsConnectionKind kind() const override { return ActionsConnectionKind::midi; }
    QUuid id() const override { return id_; }
    ActionsConnectionInfo& info() override { return info_; }
    const ActionsConnectionInfo& info() const override { return info_; }
    Debouncer& interactionDebouncer() override { return debouncer_; }

    // Each setter stores a changed value and hands the edit to the document.
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;
    Method method() const { return method_; }
    void setMethod(Method method);
    // The output endpoint the input connects to (method midiInputConnection).
    QString outputEndpoint() const { return outputEndpoint_; }
    void setOutputEndpoint(const QString& endpoint);
    MIDIActionsConnectionMSC msc() const { return msc_; }
    void setMSC(MIDIActionsConnectionMSC msc);
    bool timecodeActionsObserved() const { return timecodeActionsObserved_; }
    void setTimecodeActionsObserved(bool observed);

private:
    template <class T>
    void assign(T& member, const T& value);

    QUuid id_ = QUuid::createUuid();
    ActionsConnectionInfo info_;
    bool enabled_ = true;
    Method method_ = Method::midiInput;
    QString outputEndpoint_;
    MIDIActionsConnectionMSC msc_;
    bool timecodeActionsObserved_ = false;
    Debouncer debouncer_{interactionInterval};
};

// A new source with the defaults, its status record linked back to it.
std::shared_ptr<MIDIActionsConnection> makeMIDIActionsConnection();

} // namespace kestrin
