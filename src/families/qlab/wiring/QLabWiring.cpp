// The QLab family's application-wide service: Bonjour discovery of QLab
// servers and the servers and workspace sessions every QLab connection
// reaches through it. Readers (the connection handlers, the user interface)
// take it from the network model, which runs it.
#include "app/FamilyWiring.h"
#include "families/qlab/model/QLabService.h"
#include "models/network/NetworkModel.h"

namespace kestrin {

namespace {

void wireQLab(const std::shared_ptr<FamilyWiringContext>& context) {
    context->networkModel().provide(QLabService::make());
}

const FamilyWiringRegistration registration("qlab", wireQLab);

} // namespace

} // namespace kestrin
