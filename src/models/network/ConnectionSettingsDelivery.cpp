#include "models/network/ConnectionSettingsDelivery.h"

#include "models/device/MainQueue.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/settings/PortableSettings.h"

#include <QPointer>

namespace kestrin {

void deliverSettingsChange(const std::shared_ptr<Connection>& connection, PortableSettings& settings) {
    if (!connection || settings.loadingShow()) return;
    postToMain([document = QPointer<PortableSettings>(&settings), connection] {
        if (!document) return;
        document->applyToNetworkModel(connection, &NetworkModel::applyConnectionSettings);
    });
}

} // namespace kestrin
