#pragma once

#include "foundation/Debouncer.h"
#include "foundation/StoredJson.h"
#include "models/network/ConnectionStatus.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace kestrin {

class ConnectionDocument;

// The settings of the sACN status output, one per show document: the
// document, its editor and the transmitting service share this one object.
// A real change of one of the five settings notifies, then hands the object
// to its document once 0.3 s have passed without another; an equal value
// notifies nobody. The status is the service's and is never stored nor
// handed on. Main thread.
class SACNOutputConnection : public QObject, public Debounce {
    Q_OBJECT

public:
    static constexpr std::int64_t defaultUniverseNumber = 901;
    static constexpr std::int64_t defaultPriority = 90;
    // The ranges the editor offers (ANSI E1.31).
    static constexpr std::int64_t minimumUniverseNumber = 1;
    static constexpr std::int64_t maximumUniverseNumber = 63999;
    static constexpr std::int64_t minimumPriority = 0;
    static constexpr std::int64_t maximumPriority = 200;
    static constexpr std::chrono::milliseconds changeInterval{300};

    explicit SACNOutputConnection(QObject* parent = nullptr);

    // The stored object; a missing member or one of the wrong type throws
    // StoredValueError and nothing is defaulted.
    static std::unique_ptr<SACNOutputConnection> decode(const stored::Json& json);
    stored::Json encode() const;

    // The document this object belongs to; none until it takes it in.
    ConnectionDocument* portableSettings() const;
    void setPortableSettings(ConnectionDocument* document);

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    ConnectionStatus status() const { return status_; }
    void setStatus(const ConnectionStatus& status);
    // Empty: every interface.
    QString interface() const { return interface_; }
    void setInterface(const QString& interface);
    // The interface, or the localized default label when none is chosen.
    QString interfaceLabel() const;
    std::int64_t universeNumber() const { return universeNumber_; }
    void setUniverseNumber(std::int64_t universe);
    std::int64_t priority() const { return priority_; }
    void setPriority(std::int64_t priority);
    bool perSlotPriority() const { return perSlotPriority_; }
    void setPerSlotPriority(bool on);

    // A document taken over brings its settings: stored and shown, but not
    // handed on (the network model starts afresh from them).
    void takeSettings(const SACNOutputConnection& other);

    Debouncer& interactionDebouncer() override { return debouncer_; }

Q_SIGNALS:
    void portableSettingsChanged();
    void enabledChanged();
    void statusChanged();
    void interfaceChanged();
    void universeNumberChanged();
    void priorityChanged();
    void perSlotPriorityChanged();

private:
    void settingsChange();

    QPointer<ConnectionDocument> portableSettings_;
    bool enabled_ = false;
    ConnectionStatus status_ = ConnectionStatus::initialized();
    QString interface_;
    std::int64_t universeNumber_ = defaultUniverseNumber;
    std::int64_t priority_ = defaultPriority;
    bool perSlotPriority_ = true;
    Debouncer debouncer_{changeInterval};
};

} // namespace kestrin
