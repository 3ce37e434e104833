// The Eos family's application-wide services: what its handlers need of the
// actions and the recording model, and the console discovery.
#include "app/FamilyWiring.h"
#include "models/actions/OSCActionsProcessor.h"
#include "models/network/NetworkModel.h"
#include "families/eos/model/EosConnectionServices.h"
#include "families/eos/model/EosDiscoveryServiceLive.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"

namespace kestrin {

namespace {

void wireEos(const std::shared_ptr<FamilyWiringContext>& context) {
    auto& network = context->networkModel();
    // ---- Eos connections: OSC commands and cue photos ----
    auto eos = std::make_shared<EosConnectionServices>();
    eos->oscActions = context->oscActionsProcessor().sink();
    eos->cuePhotoShow = [context]() {
        CuePhotoNameSource show;
        auto* document = context->portableSettings();
        if (!document) return show;
        const auto& recording = document->recording();
        show.showName = recording.showName;
        show.showNumberText = recording.showNumberText();
        return show;
    };
    eos->takeCuePhoto = [context](const EosConnection::CuePhotoRequest& request) {
        // The recording model reports the outcome itself.
        if (auto* recording = context->recordingModel())
            (void)recording->snapshots().takeCuePhoto(request.fileName, request.tags, request.description);
    };
    network.provide(std::move(eos));
    // ---- End of Eos connections ----

    // ---- Eos console discovery ----
    // Requests pause while a recording runs and go out once a minute unless
    // the settings window, where consoles are picked, is in front. Readers of
    // the console list take the service from the network model, which runs it.
    // A context whose coordinator is gone counts as recording: nothing is sent.
    auto discovery = EosDiscoveryServiceLive::make();
    discovery->setConditions({[context] { return !context->isCoordinatorAlive() || context->isRecording(); },
                              [context] { return context->isSettingsInFront(); }});
    network.provide(discovery);
    // ---- End of Eos console discovery ----
}

const FamilyWiringRegistration registration("eos", wireEos);

} // namespace

} // namespace kestrin
