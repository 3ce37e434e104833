#include "models/network/ConnectionSettingsDelivery.h"

#include "foundation/MainQueue.h"
#include "models/network/Connection.h"
#include "models/network/NetworkModel.h"
#include "models/network/ConnectionDocument.h"

#include <QPointer>

namespace kestrin {

void deliverSettingsChange(const std::shared_ptr<Connection>& connection, ConnectionDocument& settings) {
    if (!connection || settings.loadingShow()) return;
    postToMain([document = QPointer<ConnectionDocument>(&settings), connection] {
        if (!document) return;
        document->applyToNetworkModel(connection, &NetworkModel::applyConnectionSettings);
    });
}

} // namespace kestrin
