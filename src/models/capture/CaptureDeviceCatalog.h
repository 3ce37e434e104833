#pragma once

#include "models/capture/CaptureFormat.h"
#include "platform/PulseAudioSources.h"
#include "platform/V4L2Camera.h"

#include <QString>

#include <memory>
#include <vector>

namespace kestrin {

// A V4L2 camera as a capture device: one video format per pixel format and
// size, each interval range a frame-rate range (durations as V4L2 gives them).
std::shared_ptr<const CaptureDevice> captureDeviceFromV4L2(const QString& uniqueId,
                                                           const V4L2DeviceDescription& description);

// A sound-server source as a capture device. The server resamples, so a
// record stream can take any rate: the source's own format comes first, then
// the standard rates (up to 192 kHz) at its depth and channel count.
std::shared_ptr<const CaptureDevice> captureDeviceFromPulse(const PulseSourceInfo& source);

// Where a refresh finds the platform's devices; tests give their own.
class CaptureDeviceCatalog {
public:
    virtual ~CaptureDeviceCatalog() = default;
    virtual std::vector<std::shared_ptr<const CaptureDevice>> videoDevices() = 0;
    virtual std::vector<std::shared_ptr<const CaptureDevice>> audioDevices() = 0;
    // False when the last audioDevices() could not ask the sound server (it
    // refused the connection, as it does at its client limit): the list is
    // then the last one known, not news of sources gone.
    virtual bool reachedSoundServer() const { return true; }
};

// V4L2 capture nodes, then the synthetic camera when its variable names a
// graph; the sound server's sources that are not monitors. A device that is
// still listed keeps its object, so that a re-created one can be told apart.
class SystemCaptureDeviceCatalog : public CaptureDeviceCatalog {
public:
    std::vector<std::shared_ptr<const CaptureDevice>> videoDevices() override;
    std::vector<std::shared_ptr<const CaptureDevice>> audioDevices() override;
    bool reachedSoundServer() const override { return reachedSoundServer_; }

private:
    bool reachedSoundServer_ = true;
    std::vector<std::shared_ptr<const CaptureDevice>> lastVideo_;
    std::vector<std::shared_ptr<const CaptureDevice>> lastAudio_;
    std::unique_ptr<PulseAudioServer> server_;
};

} // namespace kestrin
