/*
 * Builds the reusable parts from which connection families describe their settings: codecs that
 * pair a JSON writer with a checked reader, and forms that say how an editor draws a member.
 * Numeric choices carry their value as a 64-bit integer, whatever the width or enum type of the
 * member behind them.
 */
#include "models/network/ConnectionFields.h"

#include "foundation/LocalizedStringResource.h"
#include "models/network/midi/MSCDeviceID.h"
#include "models/network/osc/OSCConnectionTransport.h"
#include "models/network/transport/OSCStreamFraming.h"

namespace kestrin::fieldcodecs {

FieldCodec<bool> boolean() {
    return {[](const bool& value) { return stored::Json(value); },
            [](const stored::Json& value, const char* key) { return stored::toBool(value, key); }};
}

FieldCodec<QString> text() {
    return {[](const QString& value) { return stored::Json(value.toStdString()); },
            [](const stored::Json& value, const char* key) {
                return QString::fromStdString(stored::toString(value, key));
            }};
}

// The bounds are captured by value and used on reading only. With integer(1, 10), a member holding
// 11 is still written as 11, and the range is applied when it is read back.
FieldCodec<std::int64_t> integer(std::int64_t minimum, std::int64_t maximum) {
    return {[](const std::int64_t& value) { return stored::Json(value); },
            [minimum, maximum](const stored::Json& value, const char* key) {
                return stored::toInteger(value, key, minimum, maximum);
            }};
}

FieldCodec<std::int32_t> integer32() {
    return {[](const std::int32_t& value) { return stored::Json(value); },
            [](const stored::Json& value, const char* key) {
                // The cast loses nothing because the range is limited first: 2147483648 is refused
                // instead of wrapping to a negative number.
                return static_cast<std::int32_t>(stored::toInteger(value, key, INT32_MIN, INT32_MAX));
            }};
}

} // namespace kestrin::fieldcodecs

namespace kestrin::fieldforms {

FieldForm oscVersion() {
    // Fixed titles, not localized.
    return choice("CONNECTION_COMMON_OSC_VERSION_LABEL", [] {
        return std::vector<FieldChoice>{{static_cast<std::int64_t>(OSCStreamFraming::plh), QStringLiteral("1.0 (PLH)")},
                                        {static_cast<std::int64_t>(OSCStreamFraming::slip), QStringLiteral("1.1 (SLIP)")}};
    });
}

FieldForm bundleTiming() {
    FieldForm form = toggle("CONNECTION_COMMON_OSC_BUNDLE_TIMING_IGNORE_LABEL");
    form.captionKey = [](const FieldValue& value) {
        // The toggle means "ignore", so true picks the DISABLED text and false the ENABLED one. A
        // value that holds no bool gives a null pointer here and also reads as ENABLED.
        const auto* ignored = std::get_if<bool>(&value);
        return ignored && *ignored ? "CONNECTION_COMMON_OSC_BUNDLE_TIMING_DISABLED_INFO"
                                   : "CONNECTION_COMMON_OSC_BUNDLE_TIMING_ENABLED_INFO";
    };
    return form;
}

FieldForm oscMethod(const char* labelKey) {
    return choice(labelKey, [] {
        // The titles are looked up when the lambda runs, not stored as keys in the choices.
        return std::vector<FieldChoice>{
            {static_cast<std::int64_t>(OSCTransportMethod::tcpClient), localized("CONNECTION_COMMON_TCP_CLIENT")},
            {static_cast<std::int64_t>(OSCTransportMethod::tcpServer), localized("CONNECTION_COMMON_TCP_SERVER")},
            {static_cast<std::int64_t>(OSCTransportMethod::udp), localized("CONNECTION_COMMON_UDP_SERVER")}};
    });
}

FieldForm mscDeviceId() {
    return choice("CONNECTION_COMMON_MIDI_DEVICE_ID_LABEL", [] {
        std::vector<FieldChoice> out;
        // The raw id is widened here and narrowed to eight bits by shownAsMSCDeviceId on an edit,
        // so ids must stay within 0 to 255 to come back unchanged.
        for (const auto& id : MSCDeviceID::allCases()) out.push_back({static_cast<std::int64_t>(id.raw), id.label()});
        return out;
    });
}

FieldForm sendPort() { return port("CONNECTION_COMMON_PORT_TX_LABEL", "CONNECTION_COMMON_PORT_TX_PLACEHOLDER"); }

FieldForm receivePort() { return port("CONNECTION_COMMON_PORT_RX_LABEL", "CONNECTION_COMMON_PORT_RX_PLACEHOLDER"); }

// Shares its keys with sendPort() and receivePort(), so a prompt that follows the connection reads
// like the fixed ones. The result points to a string literal and stays valid.
const char* portPrompt(bool listening) {
    return listening ? "CONNECTION_COMMON_PORT_RX_PLACEHOLDER" : "CONNECTION_COMMON_PORT_TX_PLACEHOLDER";
}

} // namespace kestrin::fieldforms
