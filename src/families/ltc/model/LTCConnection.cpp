/*
 * Holds the settings of a timecode input, the rules for editing them and their stored form. Plain
 * edits go through assign; new options for the same device are saved here and passed to the
 * registered sink instead. The gate is kept twice, as a value and as a slider position: moving the
 * slider derives the gate, and decoding derives the slider from the gate. The table from fields()
 * drives both decoding and copySettings.
 */
#include "families/ltc/model/LTCConnection.h"

#include "families/ltc/model/LTCConnectionHandler.h"
#include "families/ltc/model/LTCTexts.h"
#include "foundation/LocalizedStringResource.h"
#include "models/network/ConnectionDocument.h"
#include "models/network/ConnectionFields.h"
#include "models/network/ConnectionHandlerFactory.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/DescribedConnectionDefinitions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kestrin {

template class DescribedConnection<LTCConnection, Connection>;

namespace {
const ConnectionTypeRegistration type(ConnectionKind::linearTimecode, LTCConnection::connectionType());
const ConnectionHandlerRegistration handlers(ConnectionKind::linearTimecode, LTCConnectionHandler::descriptor());

std::mutex sinkMutex;
// A function-local static is built at the first call, so the sink can be set without depending on
// the order of static initialization. Callers hold sinkMutex while they use the reference.
std::weak_ptr<LTCAudioDeviceOptionsSink>& optionsSink() {
    static std::weak_ptr<LTCAudioDeviceOptionsSink> sink;
    return sink;
}

} // namespace

LTCConnection::LTCConnection() : DescribedConnection(localized("CONNECTION_LTC_TITLE")) {
    // Before a shared owner holds it: defaults, not edits.
    setEnabled(false);
    setHostname(QString::fromLatin1(defaultHostname));
}

void LTCConnection::setAudioDeviceOptionsSink(std::weak_ptr<LTCAudioDeviceOptionsSink> sink) {
    std::lock_guard lock(sinkMutex);
    optionsSink() = std::move(sink);
}

void LTCConnection::setAudioCaptureDevice(const AudioCaptureDevice& device) {
    if (device == audioCaptureDevice_) return;
    // Copied because the member is overwritten below, before the old and new options are compared.
    const AudioCaptureDevice old = audioCaptureDevice_;
    // Without portable settings the edit takes the ordinary path too; the code below relies on
    // this check when it calls scheduleSave.
    if (!sameCaptureDevice(old, device) || !portableSettings()) {
        assign(audioCaptureDevice_, device);
        return;
    }
    // The same device with other options: the input keeps running; the
    // recording side moves the card and the show is saved.
    audioCaptureDevice_ = device;
    Q_EMIT settingsChanged();
    const bool connectionChanged = old.options.connection != device.options.connection;
    const bool channelsChanged = old.options.channelsPerFrame != device.options.channelsPerFrame;
    // A difference in neither of these two options ends here: it has been stored and signalled,
    // but no save is scheduled and the sink is not called.
    if (!connectionChanged && !channelsChanged) return;
    portableSettings()->scheduleSave(false, false);
    std::shared_ptr<LTCAudioDeviceOptionsSink> sink;
    {
        // The mutex covers only taking a strong reference. The sink is called after it is
        // released, so a sink that registers another one from inside the call does not deadlock,
        // and the reference keeps it alive meanwhile.
        std::lock_guard lock(sinkMutex);
        sink = optionsSink().lock();
    }
    if (!sink) return;
    // When both options changed, only the connection call is made; the device it receives carries
    // the new channel count as well.
    if (connectionChanged)
        sink->changeTimecodeAudioDevice(device, device.options.connection);
    else
        sink->changeTimecodeAudioDeviceOptions(device, device.options.channelsPerFrame);
}

void LTCConnection::setGateValueInDecibels(float value) {
    // A NaN never equals itself, so assign stores it and counts it as a change.
    assign(gateValueInDecibels_, value);
}

void LTCConnection::setGateValueInDecibelsSlider(float value) {
    if (value == gateValueInDecibelsSlider_) return;
    // Stored before the gate, so code that reacts to the gate's change already finds the new
    // position, which gateValueText reads first.
    gateValueInDecibelsSlider_ = value;
    // A position of -121 switches the gate off, -120 is still a real gate, and -45.5 becomes -46.
    if (value < gateMinimum) {
        setGateValueInDecibels(gateOff);
    } else {
        setGateValueInDecibels(std::round(value)); // halves away from zero
    }
    // Needed even when the rounded gate stays the same: going from -60.4 to -60.2 moves the slider
    // but leaves the gate at -60.
    Q_EMIT settingsChanged();
}

// A gate of -60 gives -60, while gateOff, far below the minimum, gives -121, the position that
// means off.
float LTCConnection::sliderFor(float gate) { return gate < gateMinimum ? gateSliderMinimum : gate; }

QString LTCConnection::gateValueText() const {
    // Tested before the gate itself, because gateOff is a finite float and would pass the check
    // below and be printed as a number of 39 digits.
    if (gateValueInDecibelsSlider_ < gateMinimum) return QStringLiteral("-∞ dB");
    const float gate = gateValueInDecibels_;
    // The bounds are the slider's: a stored gate above them is shown as it is.
    // Only a value with no whole number (NaN, infinity) has no text.
    if (!std::isfinite(gate)) return localized("CONNECTION_LTC_AUDIO_GATE_VALUE_ERROR") + QStringLiteral(" dB");
    QLocale locale;
    // Matters only for stored gates of a thousand or more either way: 1500 is shown without a
    // separator between the digits.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(std::round(static_cast<double>(gate)), 'f', 0) + QStringLiteral(" dB");
}

const ConnectionFields<LTCConnection>& LTCConnection::fields() {
    namespace codecs = fieldcodecs;
    using C = LTCConnection;
    static const ConnectionFields<C> description = [] {
        const FieldCodec<AudioCaptureDevice> device{
            [](const AudioCaptureDevice& d) {
                stored::Json json;
                to_json(json, d);
                return json;
            },
            [](const stored::Json& value, const char*) {
                AudioCaptureDevice d;
                from_json(value, d);
                return d;
            }};
        const FieldCodec<std::uint64_t> count{
            [](const std::uint64_t& n) { return stored::Json(n); },
            [](const stored::Json& value, const char* key) { return stored::toUnsigned(value, key); }};
        const FieldCodec<float> decibels{[](const float& v) { return stored::number(v, "gateValueInDecibels"); },
                                         [](const stored::Json& value, const char* key) {
                                             return stored::toFloat(value, key);
                                         }};
        auto gate = optionalField("gateValueInDecibels", &C::gateValueInDecibels_, defaultGate, decibels);
        // The slider is not stored: it opens where the stored gate puts it.
        gate.decode = [read = gate.decode](C& c, const stored::Json& object) {
            // The original reader has to run first, since the slider is computed from the gate it
            // stores. It was captured by value before gate.decode is replaced, so this does not
            // call itself.
            read(c, object);
            c.gateValueInDecibelsSlider_ = sliderFor(c.gateValueInDecibels_);
        };
        // The slider is copied rather than derived again, because the gate has lost its fraction:
        // a slider at -60.4 with a gate of -60 would otherwise jump to -60 in the copy.
        gate.copy = [](C& copy, const C& source) {
            copy.gateValueInDecibels_ = source.gateValueInDecibels_;
            copy.gateValueInDecibelsSlider_ = source.gateValueInDecibelsSlider_;
        };
        return ConnectionFields<C>{
            requiredField("audioCaptureDevice", &C::audioCaptureDevice_, device),
            requiredField("audioChannel", &C::audioChannel_, codecs::integer()),
            requiredField("freewheel", &C::freewheel_, codecs::boolean())
                .shownAs<bool>(fieldforms::checkBox("CONNECTION_LTC_FREEWHEEL_LABEL"), &C::freewheel, &C::setFreewheel),
            requiredField("numberFramesToFreewheel", &C::numberFramesToFreewheel_, count)
                .shownAs<std::int64_t>(fieldforms::number("CONNECTION_LTC_FREEWHEEL_FRAMES_LABEL",
                                                          "CONNECTION_LTC_FREEWHEEL_PLACEHOLDER", 1, 30),
                                       [](const C& c) {
                                           // Capped before the cast, so a stored count above the
                                           // signed range is shown as the largest signed number
                                           // and not as a negative one.
                                           return static_cast<std::int64_t>(
                                               std::min<std::uint64_t>(c.numberFramesToFreewheel(), INT64_MAX));
                                       },
                                       [](C& c, std::int64_t n) {
                                           c.setNumberFramesToFreewheel(static_cast<std::uint64_t>(n));
                                       }),
            std::move(gate),
            optionalField("timecodeActionsObserved", &C::timecodeActionsObserved_, false, codecs::boolean()),
        };
    }();
    return description;
}

void LTCConnection::copySettings(const LTCConnection& other) { fields().copy(*this, other); }

std::shared_ptr<LTCConnection> makeLTCConnection() { return LTCConnection::make(); }

} // namespace kestrin
