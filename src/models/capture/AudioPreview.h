#pragma once

#include "models/capture/AudioSampleLayout.h"
#include "models/capture/CaptureDeviceAudioChannel.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace kestrin {

class AudioPreview;

// What the engine measured for one delivered channel of one buffer.
struct AudioChannelReport {
    float level = AudioSampleLayout::silenceLevel; // dB full scale, after the volume
    float volume = 1.0f;
    bool recorded = false;
};

// The meters' values, one entry per channel. Written on the engine's audio
// queue for every buffer, read by the meters under the same small lock.
class AudioLevelsStore {
public:
    struct Channel {
        float current = AudioSampleLayout::silenceLevel;
        float peak = AudioSampleLayout::silenceLevel;
        double peakHoldUntil = 0; // media-clock seconds
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    static constexpr double peakHold = 1.0;
    // A source that stops delivering leaves no buffer to say so: levels this
    // much older than the sound they measured read as silence.
    static constexpr double staleAfter = 0.5;
    // A block's length counts at most this long, whatever rate a source claims.
    static constexpr double longestBlock = 10.0;

    // Levels by channel index, measured over blockDuration seconds of sound
    // (a source may deliver seconds of sound at once, in one piece or
    // several: the level stands for all of it); a level at or above the held
    // peak, or one after the hold ran out, becomes the peak for another second.
    void update(const std::vector<float>& levels, double now, double blockDuration = 0);
    // A fresh entry for an index beyond the list.
    Channel channel(std::int64_t index) const;
    // The same entry as a meter shows it at media-clock time now: silent once
    // the last block's length and staleAfter have passed with no levels, the
    // held peak kept until its hold runs out.
    Channel channel(std::int64_t index, double now) const;
    std::size_t count() const;
    void reset(std::size_t count);

private:
    mutable std::mutex lock_;
    std::vector<Channel> storage_;
    std::optional<double> freshUntil_;  // media-clock seconds: the end of the last block's sound
    std::optional<double> lastArrival_; // of the last update
    double lastLength_ = 0;             // of the last update's sound
};

// What the preview asks of the recording engine; the engine implements it and
// stores every edit in the per-device channel settings. Main thread.
class AudioPreviewRecordingModel {
public:
    virtual ~AudioPreviewRecordingModel() = default;
    // The stored order, sanitized for the delivered channels.
    virtual std::vector<int> audioChannelOrder() const = 0;
    virtual std::vector<QString> audioChannelNames() const = 0;
    // The updated channel, or none when nothing was stored.
    virtual std::optional<CaptureDeviceAudioChannel> setAudioChannelEnabled(std::int64_t index, bool enabled) = 0;
    virtual void setAudioChannelLevel(std::int64_t index, float volume) = 0;
    // The name stored, or none when the index is not a retained channel.
    virtual std::optional<QString> setAudioChannelName(const QString& name, std::int64_t index) = 0;
    virtual void setAudioChannelOrder(const std::vector<int>& order) = 0;
    virtual void rebuildAudioChannelRendering() = 0;
};

// One delivered channel in the channel list. Main thread.
class AudioPreviewChannel : public QObject {
    Q_OBJECT
public:
    enum class TimecodeFormat { ltc }; // "LTC"

    AudioPreviewChannel(AudioPreview* preview, std::int64_t id, QString name, bool enabled,
                        std::set<TimecodeFormat> usedForTimecode, float volume);

    AudioPreview* audioPreview() const { return audioPreview_; }
    std::int64_t id() const { return id_; }
    std::optional<std::int64_t> outputIndex() const { return outputIndex_; }
    const QString& name() const { return name_; }
    bool enabled() const { return enabled_; }
    const std::set<TimecodeFormat>& usedForTimecode() const { return usedForTimecode_; }
    float volume() const { return volume_; }
    double volumeSliderValue() const { return volumeSliderValue_; }
    bool volumeChangeInProgress() const { return volumeChangeInProgress_; }

    void setOutputIndex(std::optional<std::int64_t> index);
    // An operator's edit: sent to the engine unless it came from the engine.
    void setName(const QString& name);
    void setEnabled(bool enabled);
    void setUsedForTimecode(std::set<TimecodeFormat> formats);
    void setVolume(float volume);
    // The slider sets the volume |3 - value|, rounded to a tenth, and sends it.
    void setVolumeSliderValue(double value);
    void setVolumeChangeInProgress(bool inProgress);

    // "03", "03→01", or "03→" with figure spaces and a figure dash when not recorded.
    QString numberLabel(bool withOutputPosition) const;
    QString numberHelp(bool withOutputPosition) const;
    int numberWidth() const;
    // Takes over a report: volume (unless being dragged), recorded flag, position.
    void refresh(std::optional<std::int64_t> outputPosition, float volume);

Q_SIGNALS:
    void outputIndexChanged();
    void nameChanged();
    void enabledChanged();
    void usedForTimecodeChanged();
    void volumeChanged();
    void volumeSliderValueChanged();
    void volumeChangeInProgressChanged();

private:
    friend class AudioPreview; // sets names from the stored settings without sending them back
    AudioPreview* audioPreview_; // the owner, which outlives its channels' use
    std::int64_t id_;
    std::optional<std::int64_t> outputIndex_;
    QString name_;
    bool isSyncingName_ = false;
    bool enabled_;
    bool isSyncingEnabled_ = false;
    std::set<TimecodeFormat> usedForTimecode_;
    float volume_;
    double volumeSliderValue_;
    bool volumeChangeInProgress_ = false;
};

// The audio channel list with its meters. Main thread, except update of the
// levels store and shouldDispatchLevels, which run on the engine's audio queue.
class AudioPreview : public QObject {
    Q_OBJECT
public:
    using TimecodeFormat = AudioPreviewChannel::TimecodeFormat;
    using TimecodeMap = std::map<TimecodeFormat, std::set<std::int64_t>>;
    using ChannelList = std::vector<std::shared_ptr<AudioPreviewChannel>>;

    explicit AudioPreview(QObject* parent = nullptr);

    AudioPreviewRecordingModel* recordingModel() const { return recordingModel_; }
    void setRecordingModel(AudioPreviewRecordingModel* model);
    const ChannelList& channels() const { return channels_; }
    AudioLevelsStore& levels() { return levels_; }
    const TimecodeMap& timecodeFormatChannelIndexes() const { return timecodeFormatChannelIndexes_; }
    void setTimecodeFormatChannelIndexes(TimecodeMap map);
    std::int64_t minimumGeneration() const { return minimumGeneration_.load(); }
    void setMinimumGeneration(std::int64_t generation) { minimumGeneration_.store(generation); }

    ChannelList orderedChannels() const;
    bool hasDefaultOrder() const;
    // None empties the preview (the source stopped or changed device).
    void updateChannels(const std::optional<std::vector<AudioChannelReport>>& reports, std::int64_t generation, bool force);
    // Yes at once when channels, recorded flags or volumes changed, else at most 30 times a second.
    bool shouldDispatchLevels(const std::vector<AudioChannelReport>& reports, double now);
    void setChannelEnabled(const AudioPreviewChannel& channel, bool enabled, bool log);
    void restoreDefaultOrder();
    void moveChannels(const std::set<int>& positions, int destination);
    void renameChannel(AudioPreviewChannel& channel, const QString& name);
    // Marks the channels each listed format reads; formats not listed keep their marks.
    void setTimecodeChannels(const std::optional<TimecodeMap>& map);

    static constexpr double levelDispatchInterval = 1.0 / 30.0;

Q_SIGNALS:
    void recordingModelChanged();
    void channelsChanged();
    void timecodeFormatChannelIndexesChanged();

private:
    struct DispatchGate {
        std::int64_t lastSignature = 0;
        double lastDispatchAt = 0;
        bool hasSignature = false;
    };
    std::optional<std::size_t> position(const AudioPreviewChannel& channel) const;

    AudioPreviewRecordingModel* recordingModel_ = nullptr; // the engine, which outlives this
    ChannelList channels_;
    AudioLevelsStore levels_;
    TimecodeMap timecodeFormatChannelIndexes_;
    std::mutex gateLock_;
    DispatchGate dispatchGate_;
    std::atomic<std::int64_t> minimumGeneration_{0};
};

// The integer in the user's locale with at least that many digits.
QString formattedChannelNumber(std::int64_t number, int digits);

} // namespace kestrin
