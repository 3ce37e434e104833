/*
 * Holds an editable device name and passes it on to the document once typing pauses. setName
 * changes the value and signals at once, and only the write to the document is delayed; decode and
 * encode carry the same name from and to JSON.
 */
#include "models/settings/DeviceInfo.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

DeviceInfoModel::DeviceInfoModel(QObject* parent) : QObject(parent) { info_.name = localized("COMMON_APP_TITLE"); }

DeviceInfoModel::~DeviceInfoModel() = default;

std::unique_ptr<DeviceInfoModel> DeviceInfoModel::decode(const stored::Json& json) {
    const auto& object = stored::toObject(json, "deviceInfo");
    auto model = std::make_unique<DeviceInfoModel>();
    // Fills the record directly and not through setName, so loading neither signals nor schedules
    // a write back to the document.
    model->info_.name = QString::fromStdString(stored::toString(stored::require(object, "name"), "name"));
    return model;
}

stored::Json DeviceInfoModel::encode() const {
    stored::Json json = stored::Json::object();
    json["name"] = info_.name.toStdString();
    return json;
}

QString DeviceInfoModel::displayName() const {
    return info_.name.isEmpty() ? localized("COMMON_APP_TITLE") : info_.name;
}

void DeviceInfoModel::setName(const QString& name) {
    if (name == info_.name) {
        return;
    }
    info_.name = name;
    Q_EMIT nameChanged();
    debounce([self = QPointer<DeviceInfoModel>(this)] {
        // The model or the document may be gone when the delay ends; the guarded pointers turn
        // null then and the change is dropped.
        if (!self || !self->portableSettings_) {
            return;
        }
        // The document keeps the name as typed; an empty one is stored empty.
        self->portableSettings_->setDeviceInfo(self->info_);
        self->portableSettings_->applyDeviceInfoChange();
    });
}

} // namespace kestrin
