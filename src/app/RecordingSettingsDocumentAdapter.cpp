#include "app/RecordingSettingsDocumentAdapter.h"

#include "app/AppCoordinator.h"
#include "foundation/MainQueue.h"
#include "models/recording/RecordingModel.h"

#include <QPointer>

namespace kestrin {

void RecordingSettingsDocumentAdapter::applyRecordingVideoChange(const VideoFormat& format) {
    QPointer<AppCoordinator> coordinator(&coordinator_);
    postToMain(coordinator.data(), [coordinator, format] {
        if (auto* model = coordinator ? coordinator->recordingModel() : nullptr)
            model->deviceApplication().applyVideoFormat(format);
    });
}

void RecordingSettingsDocumentAdapter::applyRecordingAudioChange(const std::optional<AudioFormat>& format) {
    QPointer<AppCoordinator> coordinator(&coordinator_);
    postToMain(coordinator.data(), [coordinator, format] {
        if (auto* model = coordinator ? coordinator->recordingModel() : nullptr)
            model->deviceApplication().applyAudioFormat(format, std::nullopt, std::nullopt);
    });
}

} // namespace kestrin
