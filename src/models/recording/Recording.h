#pragma once

#include "models/capture/AudioFormat.h"
#include "models/capture/VideoFormat.h"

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

// The show's recording settings, as far as the engine and the storage monitor
// read them; the settings document holds the full record.
struct Recording {
    RecordingQuality quality = RecordingQuality::high;
    RecordingVideoCodec videoCodec = RecordingVideoCodec::h264;
    RecordingAudioCodec audioCodec = RecordingAudioCodec::aac;
    // Stop a running recording when storage runs low.
    bool stopWhenLowStorage = true;

    QString showName;
    std::int64_t showNumber = 1;
    int showNumberLength = 3;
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
    bool showNameHasForbiddenCharacters() const;
    void appendFileNameComponent(FileNameComponent component) { fileNameComponents.push_back(component); }
};

} // namespace kestrin
