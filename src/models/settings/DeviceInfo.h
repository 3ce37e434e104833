#pragma once

#include "foundation/Debouncer.h"
#include "foundation/StoredJson.h"
#include "models/settings/PortableSettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace kestrin {

// The observable device name of the show document: the operator edits it,
// and 0.3 s after the last keystroke the document takes the new name, hands
// it to the network model and saves. The stored record is the document's
// DeviceInfo value.
class DeviceInfoModel : public QObject, public Debounce {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds nameChangeInterval{300};

    // Named with the application's title.
    explicit DeviceInfoModel(QObject* parent = nullptr);
    ~DeviceInfoModel() override;

    // Reads "name"; throws StoredValueError when it is missing or not text.
    static std::unique_ptr<DeviceInfoModel> decode(const stored::Json& json);
    stored::Json encode() const;

    PortableSettings* portableSettings() const { return portableSettings_.data(); }
    void setPortableSettings(PortableSettings* document) { portableSettings_ = document; }

    // As typed; may be empty.
    QString name() const { return info_.name; }
    void setName(const QString& name);
    // The name, or the application's title when it is empty.
    QString displayName() const;
    const DeviceInfo& info() const { return info_; }

    Debouncer& interactionDebouncer() override { return interactionDebouncer_; }

Q_SIGNALS:
    void nameChanged();

private:
    QPointer<PortableSettings> portableSettings_;
    DeviceInfo info_;
    Debouncer interactionDebouncer_{nameChangeInterval};
};

} // namespace kestrin
