/*
 * Passes an edited connection to its document on the main queue, which has the network model apply
 * it.
 */
#include "models/network/ConnectionSettingsDelivery.h"

#include "foundation/MainQueue.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionDocument.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

void deliverSettingsChange(const std::shared_ptr<ConnectionBase>& connection, ConnectionDocument& settings) {
    // The loading state is read at the call, not when the posted step runs.
    if (!connection || settings.loadingShow()) return;
    // The captured shared pointer keeps the connection alive until then.
    postToMain(&settings, [document = &settings, connection] {
        document->applyToNetworkModel(connection, &NetworkModel::applyConnectionSettings);
    });
}

} // namespace kestrin
