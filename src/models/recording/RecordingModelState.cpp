/*
 * Turns the device settings' audio offset into an optional correction, where 0, NaN and infinity
 * give none, and keeps the timer's text, signalling only when a different text is set.
 */
#include "models/recording/RecordingModelState.h"

#include <cmath>

namespace kestrin {

std::optional<double> RecordingModelConfig::userAudioOffset(double deviceSettingsOffset) {
    if (!std::isfinite(deviceSettingsOffset) || deviceSettingsOffset == 0) return std::nullopt;
    return deviceSettingsOffset;
}

void RecordingTimer::setCurrentTime(std::optional<QString> text) {
    if (text == currentTime_) return;
    currentTime_ = std::move(text);
    Q_EMIT currentTimeChanged();
}

QString RecordingTimer::displayText() const { return currentTime_.value_or(QStringLiteral("00:00:00")); }

} // namespace kestrin
