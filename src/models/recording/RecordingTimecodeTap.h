#pragma once

#include "models/capture/AudioPreview.h"
#include "models/capture/CaptureDevice.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace kestrin {

class ConnectionHandler;
class RecordingModel;

// The timecode handlers that read timecode from capture audio, and the
// carrying of a shared card's options through them. Main thread only; it
// holds no lock, and reaches the applied devices through its model.
class RecordingTimecodeTap : public QObject {
    Q_OBJECT
public:
    explicit RecordingTimecodeTap(RecordingModel& model);

    struct AudioTimecodeObserver {
        std::shared_ptr<ConnectionHandler> handler;
        AudioCaptureDevice device;
        int channel = 1; // counted from 1
        // The same observer: the same handler identity, device and channel.
        friend bool operator==(const AudioTimecodeObserver& a, const AudioTimecodeObserver& b);
    };
    const std::vector<AudioTimecodeObserver>& audioTimecodeObservers() const { return observers_; }
    // An equal list is kept silently; a new one notifies and re-marks the preview's timecode channels.
    void setAudioTimecodeObservers(std::vector<AudioTimecodeObserver> observers);
    // A handler's registration replaces its entry in place, else appends.
    void registerAudioTimecodeObserver(AudioTimecodeObserver observer);
    void removeAudioTimecodeObservers(const QUuid& handlerId);
    // A reader that opened a capture card, with the card's active options:
    // the recording's device and the screen's entry of that card take them,
    // and the stored choice when it names another device; then the reader
    // is registered and every reader of the card follows the options.
    void registerCaptureCardTimecodeObserver(AudioTimecodeObserver observer);
    AudioPreview::TimecodeMap timecodeChannelMap() const;
    // Every observer of the device takes its options, and so does every
    // stored connection that reads it (through the follower).
    void updateAudioTimecodeObservers(const AudioCaptureDevice& device);

    // The stored connections that read a device, told its new options;
    // given by the coordinator from the family that stores timecode readers.
    class TimecodeAudioDeviceFollower {
    public:
        virtual ~TimecodeAudioDeviceFollower() = default;
        virtual void followTimecodeAudioDevice(const AudioCaptureDevice& device) = 0;
    };
    void setTimecodeAudioDeviceFollower(std::weak_ptr<TimecodeAudioDeviceFollower> follower) {
        follower_ = std::move(follower);
    }
    // A reader's change of its card's connection or channel count; only a
    // framework that carries timecode on the card applies it.
    void changeTimecodeAudioDevice(const AudioCaptureDevice& device, const QString& connection);
    void changeTimecodeAudioDeviceOptions(const AudioCaptureDevice& device, int channelsPerFrame);

Q_SIGNALS:
    void audioTimecodeObserversChanged();

private:
    void adoptTimecodeCardAudio(const AudioCaptureDevice& device);

    RecordingModel& model_;
    std::vector<AudioTimecodeObserver> observers_;
    std::weak_ptr<TimecodeAudioDeviceFollower> follower_;
};

} // namespace kestrin
