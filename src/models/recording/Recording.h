#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/VideoFormat.h"
#include "models/layout/composition/Resolution.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrin {

// Cases in declaration order.
enum class RecordingQuality { ultraLow, low, medium, high, ultraHigh };

// One piece of a recording's file name; stored as the integers 1, 3 … 8.
enum class FileNameComponent {
    showName = 1,
    dateTime = 3,
    showNumber = 4,
    delimiterHyphen = 5,
    delimiterPeriod = 6,
    delimiterComma = 7,
    delimiterSpace = 8,
};
// None for 2 and every integer outside 1 and 3 … 8.
std::optional<FileNameComponent> fileNameComponentFromRaw(std::int64_t raw);

// The stored integer of a quality (20, 40 … 100) and its case name ("ultraLow").
std::int64_t storedValue(RecordingQuality quality);
const char* caseName(RecordingQuality quality);
// The share of the full bit rate a quality takes: 0.0625 for ultraLow up to 1 for ultraHigh.
double bitRateFactor(RecordingQuality quality);
// ---- Quality steps ----
// The step of a stored integer; none for one outside the table.
std::optional<RecordingQuality> recordingQualityFromRaw(std::int64_t raw);
// The picker's text of a step.
LocalizedStringResource label(RecordingQuality quality);
// Every step, ultraLow first.
const std::vector<RecordingQuality>& allRecordingQualities();

// A requested audio format; none in Recording means the device's own choice.
struct RecordingAudioFormat {
    SampleRate sampleRate;
    BitDepth bitDepth;
    friend bool operator==(const RecordingAudioFormat&, const RecordingAudioFormat&) = default;
};
// "sampleRate" and "bitDepth", both required.
void to_json(stored::Json& json, const RecordingAudioFormat& format);
void from_json(const stored::Json& json, RecordingAudioFormat& format);

// A requested frame rate: numerator / denominator frames per second. Equal by
// the range's durations (not isPreferred) and the two integers.
struct RecordingFrameRate {
    FrameRateRange range;
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    // Of a chosen rate: the timescale over the value of its shortest frame.
    static RecordingFrameRate from(const FrameRate& rate);
    // The range, with both own durations denominator / numerator seconds; no
    // time (an invalid one) when the numerator is not a positive 32-bit integer.
    FrameRate frameRate() const;
    // Compares the durations as times, so 60/2 and 30/1 are the same.
    bool hasSameFrameDuration(const RecordingFrameRate& other) const;
    friend bool operator==(const RecordingFrameRate&, const RecordingFrameRate&) = default;
};
// "range", "numerator" and "denominator", all required; both any integer.
void to_json(stored::Json& json, const RecordingFrameRate& rate);
void from_json(const stored::Json& json, RecordingFrameRate& rate);

// The show's recording settings. The settings document owns one and runs the
// change observers (PortableSettings::setRecording); the engine and the
// storage monitor read a copy. Main thread.
struct Recording {
    RecordingQuality quality = RecordingQuality::high;
    RecordingVideoCodec videoCodec = RecordingVideoCodec::h264;
    RecordingAudioCodec audioCodec = RecordingAudioCodec::aac;
    // Stop a running recording when storage runs low.
    bool stopWhenLowStorage = true;

    QString showName;
    std::int64_t showNumber = 1;
    int showNumberLength = 3;
    // The numbers the show-number steps keep to; other writers are not bound.
    static constexpr std::int64_t showNumberMinimum = 1;
    static constexpr std::int64_t showNumberMaximum = 100000;
    static constexpr bool isInShowNumberRange(std::int64_t number) {
        return number >= showNumberMinimum && number <= showNumberMaximum;
    }
    // One up or down within the range; false (unchanged) at its end.
    bool incrementShowNumber();
    bool decrementShowNumber();
    std::vector<FileNameComponent> fileNameComponents = defaultFileNameComponents();

    static std::vector<FileNameComponent> defaultFileNameComponents() {
        return {FileNameComponent::showName, FileNameComponent::delimiterPeriod, FileNameComponent::dateTime};
    }

    // The base name of a file started at date (local time), without folder
    // or extension. Characters a file name cannot hold safely ("/", ":", NUL,
    // control characters) are dropped and the name is kept within 200 bytes;
    // a list that yields no name falls back to the default components, and
    // those to the date alone.
    QString fileName(const QDateTime& date, bool withMilliseconds) const;
    // The name the components give, before any fallback.
    QString composedFileName(const QDateTime& date, bool withMilliseconds) const;
    // The show number padded with zeros to its length (1 to 10), as names carry it.
    QString showNumberText() const;
    bool showNameHasForbiddenCharacters() const;
    void appendFileNameComponent(FileNameComponent component) { fileNameComponents.push_back(component); }

    // Keep the display awake also when no recording runs.
    bool preventSleepAlways = true;
    bool dimDisplay = false;
    bool resumeAfterInterruption = false;
    bool stopWhenLowBattery = true;
    // 0 x 0: none chosen.
    VideoDimensions resolution{1280, 720};
    std::optional<RecordingFrameRate> frameRate;
    std::optional<RecordingAudioFormat> audioFormat;
    bool assignAudioChannelLayout = false;
    // Members of the stored object this build does not know, written back as read.
    stored::Json unknownMembers = stored::Json::object();

    // The requested-format operations. Each changes the value only; true
    // when it changed, so that the caller saves it and hands it on.
    // The operator's choice: its resolution and, with a rate, the rate's
    // range and the fraction of its shortest frame; without one the chosen
    // rate is dropped.
    bool selectVideoFormat(const VideoFormat& format);
    // No resolution (0 x 0) and no rate chosen; nothing when no resolution is.
    bool clearVideoFormat();
    // No rate chosen.
    bool resetFrameRate();
    // The size the frames now arrive in; only other dimensions count.
    bool adoptResolution(const VideoDimensions& frameSize);
    // No audio format chosen.
    bool clearAudioFormat();
    // What the device is asked for when no resolution is chosen.
    static constexpr VideoDimensions defaultResolution{1280, 720};

    // After a device applied a format: a chosen rate or audio format the
    // device could not keep becomes none (no choice), one it kept in another
    // form is taken over. True when something changed (the caller saves).
    bool reconcileVideoFormat(const std::optional<VideoFormat>& applied, const VideoFormat& requested);
    bool reconcileAudioFormat(const std::optional<AudioFormat>& applied, const std::optional<AudioFormat>& requested);

    // The stored object, keys in their fixed order, then the unknown members.
    stored::Json encode() const;
    // Throws StoredValueError when a required member is missing or of the
    // wrong kind; unlisted quality and codec integers read as their fallbacks.
    static Recording decode(const stored::Json& json);
};

} // namespace kestrin
