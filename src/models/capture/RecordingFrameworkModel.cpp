/*
 * Applies a device choice to a capture source and unpacks the variant that names a device. The
 * selection functions drive the source's calls in a fixed order and pass its own result back
 * unchanged, acting further only when that result is an update rather than an error.
 */
#include "models/capture/RecordingFrameworkModel.h"

#include "models/capture/CaptureDeviceRotation.h"

namespace kestrin {

// The pointer is borrowed: the object lives only as long as some shared owner. Null also when the
// variant holds an empty shared pointer.
const CaptureDevice* RecordingFrameworkDevice::avFoundation() const {
    const auto* held = std::get_if<std::shared_ptr<const CaptureDevice>>(&device);
    return held ? held->get() : nullptr;
}

const DeckLinkDeviceInfo* RecordingFrameworkDevice::deckLink() const {
    const auto* held = std::get_if<std::shared_ptr<const DeckLinkDeviceInfo>>(&device);
    return held ? held->get() : nullptr;
}

// Points into the variant itself, so assigning to or destroying this record invalidates it.
const NDISource* RecordingFrameworkDevice::ndi() const { return std::get_if<NDISource>(&device); }

CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
applyVideoSelection(RecordingFrameworkModel& source, const VideoCaptureDevice& selection, const VideoFormat& format,
                    bool force, CaptureDeviceRotation& rotation) {
    // Comes before the lookup, so a failed lookup or update returns with the former device already
    // deselected; nothing here selects it again.
    source.deselectVideoDevice();
    const auto device = source.discoveredVideoDevice(selection);
    if (!device) {
        return CaptureDeviceError::failedToChangeDevice;
    }
    auto result = source.updateVideoDevice(*device, format, force);
    if (const auto* update = std::get_if<CaptureVideoDeviceUpdate>(&result)) {
        // Reads the device the source reports in its update, not the one looked up. After an error
        // the rotation keeps its previous setting.
        if (const auto* camera = update->device.avFoundation()) {
            rotation.configure(camera->uniqueID);
        } else {
            rotation.reset();
        }
        if (source.enableOnSwitch()) {
            source.configureVideoCapture();
        }
    }
    return result;
}

CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
applyAudioSelection(RecordingFrameworkModel& source, const AudioCaptureDevice& selection,
                    const AudioDeviceRequest& request, bool force) {
    source.deselectAudioDevice();
    const auto device = source.discoveredAudioDevice(selection);
    if (!device) {
        return CaptureDeviceError::failedToChangeDevice;
    }
    auto result = source.updateAudioDevice(*device, request, force);
    if (std::holds_alternative<CaptureAudioDeviceUpdate>(result) && source.enableOnSwitch()) {
        source.configureAudioCapture();
    }
    return result;
}

} // namespace kestrin
