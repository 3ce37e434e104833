#include "models/capture/AudioFormat.h"

#include <QLocale>

#include <cmath>

namespace kestrin {

QString BitDepth::label() const {
    QString text = QString::number(depth) + QStringLiteral("-bit ") +
                   (isFloat ? QStringLiteral("float") : QStringLiteral("integer"));
    switch (depth) {
    case 16: return text + QStringLiteral(" (CD)");
    case 24: return text + QStringLiteral(" (studio)");
    case 32: return text + QStringLiteral(" (pro)");
    default: return text;
    }
}

QString SampleRate::label() const {
    const QLocale locale;
    // Half to even, as a number formatter without fraction digits rounds.
    const double shown = std::isfinite(rawValue) ? std::nearbyint(rawValue) : rawValue;
    return locale.toString(shown, 'f', 0) + QStringLiteral(" Hz");
}

std::set<SampleRate> SampleRate::standardRates(bool highRates) {
    std::set<SampleRate> rates{{16000}, {24000}, {32000}, {44100}, {48000}};
    if (highRates) {
        rates.insert({{88200}, {96000}, {176400}, {192000}});
    }
    return rates;
}

const std::vector<RecordingAudioCodec>& allRecordingAudioCodecs() {
    static const std::vector<RecordingAudioCodec> all{RecordingAudioCodec::aac, RecordingAudioCodec::linearPCM};
    return all;
}

QString displayName(RecordingAudioCodec codec) {
    return codec == RecordingAudioCodec::linearPCM ? QStringLiteral("Linear PCM") : QStringLiteral("AAC");
}

int channelLimit(RecordingAudioCodec codec) { return codec == RecordingAudioCodec::linearPCM ? 256 : 8; }

QString AudioFormat::description() const {
    return sampleRate.label() + QStringLiteral(" / ") + bitDepth.label();
}

QString LinearPCMAudioSettings::encoderName() const {
    if (isFloat) {
        return bitDepth == 32 ? QStringLiteral("pcm_f32le") : QString();
    }
    switch (bitDepth) {
    case 16: return QStringLiteral("pcm_s16le");
    case 24: return QStringLiteral("pcm_s24le");
    case 32: return QStringLiteral("pcm_s32le");
    default: return {};
    }
}

LinearPCMAudioSettings linearPCMAudioSettings(std::int64_t channelCount, const std::optional<BitDepth>& bitDepth,
                                              double sampleRate) {
    LinearPCMAudioSettings settings;
    settings.formatID = 0x6C70636D; // 'lpcm'
    settings.numberOfChannels = channelCount;
    settings.sampleRate = sampleRate;
    settings.bitDepth = bitDepth ? bitDepth->depth : 16;
    settings.isFloat = bitDepth ? bitDepth->isFloat : false;
    return settings;
}

void to_json(stored::Json& json, const BitDepth& depth) {
    json = stored::Json::object();
    json["depth"] = depth.depth;
    json["float"] = depth.isFloat;
}

void from_json(const stored::Json& json, BitDepth& depth) {
    stored::toObject(json, "bitDepth");
    BitDepth read;
    read.depth = stored::toInteger(stored::require(json, "depth"), "depth", INT64_MIN, INT64_MAX);
    read.isFloat = stored::toBool(stored::require(json, "float"), "float");
    depth = read;
}

} // namespace kestrin
