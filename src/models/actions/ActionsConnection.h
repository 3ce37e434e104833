#pragma once

#include "models/actions/ActionsConnectionInfo.h"
#include "models/actions/ActionsConnectionKind.h"
#include "models/device/Debouncer.h"

#include <QPointer>
#include <QUuid>

#include <chrono>
#include <memory>

namespace kestrin {

class PortableSettings;

// The stored settings of one actions source (OSC or MIDI remote control).
class ActionsConnection : public Debounce, public std::enable_shared_from_this<ActionsConnection> {
public:
    static constexpr std::chrono::milliseconds interactionInterval{300};

    ~ActionsConnection() override = default;

    virtual ActionsConnectionKind kind() const = 0;
    virtual QUuid id() const = 0;
    virtual ActionsConnectionInfo& info() = 0;
    virtual const ActionsConnectionInfo& info() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

    PortableSettings* portableSettings() const;
    void setPortableSettings(PortableSettings* settings);

    // The user changed a setting: after the quiet interval the document
    // applies this source to its handler and saves.
    void notifySettingsChanged();

private:
    QPointer<PortableSettings> portableSettings_;
};

// Makes an actions source and links its status record back to it.
template <class C, class... Args>
std::shared_ptr<C> makeActionsConnection(Args&&... args) {
    auto connection = std::make_shared<C>(std::forward<Args>(args)...);
    connection->info().setConnection(std::weak_ptr<ActionsConnection>(connection));
    return connection;
}

} // namespace kestrin
