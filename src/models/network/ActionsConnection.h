#pragma once

#include "models/network/ActionsConnectionInfo.h"
#include "models/network/ActionsConnectionKind.h"
#include "foundation/Debouncer.h"

#include <QPointer>
#include <QUuid>

#include <chrono>
#include <memory>

namespace kestrin {

class ConnectionDocument;

// The stored settings of one actions source (OSC or MIDI remote control).
class ActionsConnection : public Debounce, public std::enable_shared_from_this<ActionsConnection> {
public:
    static constexpr std::chrono::milliseconds interactionInterval{300};

    ~ActionsConnection() override = default;

    virtual ActionsConnectionKind kind() const = 0;
    QUuid id() const { return id_; }
    ActionsConnectionInfo& info() { return info_; }
    const ActionsConnectionInfo& info() const { return info_; }
    Debouncer& interactionDebouncer() override { return debouncer_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { assign(enabled_, enabled); }

    ConnectionDocument* portableSettings() const;
    void setPortableSettings(ConnectionDocument* settings);

    // The user changed a setting: after the quiet interval the document
    // applies this source to its handler and saves.
    void notifySettingsChanged();

protected:
    explicit ActionsConnection(QString defaultName) : info_(std::move(defaultName)) {}

    // Stores a changed value and hands the edit to the document.
    template <class T>
    void assign(T& member, const T& value) {
        if (member == value) return;
        member = value;
        notifySettingsChanged();
    }

private:
    QUuid id_ = QUuid::createUuid();
    ActionsConnectionInfo info_;
    bool enabled_ = true;
    QPointer<ConnectionDocument> portableSettings_;
    Debouncer debouncer_{interactionInterval};
};

// Makes an actions source and links its status record back to it.
template <class C, class... Args>
std::shared_ptr<C> makeActionsConnection(Args&&... args) {
    auto connection = std::make_shared<C>(std::forward<Args>(args)...);
    connection->info().setConnection(std::weak_ptr<ActionsConnection>(connection));
    return connection;
}

} // namespace kestrin
