// Interim writer until the file loggers land: prefix and message to stderr.
#include "models/device/Log.h"

#include <cstdio>

namespace kestrin {
namespace {
// Sends prefix, message and newline to stderr in one fprintf call, so callers pass their text
// without a line end.
void write(std::string_view prefix, std::string_view message) {
    // A string_view need not end in a NUL, so each length is passed as the precision; the casts
    // are there because %.*s takes an int. For "[OSC] " the precision is 6, and those six
    // characters come right before the message.
    std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(message.size()), message.data());
}
} // namespace
// Each use defines one static member of Log that forwards to write(); the name must match a
// declaration in Log.h or the build fails.
#define KESTRIN_CATEGORY(fn, prefix) \
    void Log::fn(std::string_view m) { write(prefix, m); }
// Where a category has both an info and an error function, they share a prefix, so the printed
// line does not tell them apart: networkInfo and networkError both start with "[Network] ".
KESTRIN_CATEGORY(networkInfo, "[Network] ")
KESTRIN_CATEGORY(networkError, "[Network] ")
KESTRIN_CATEGORY(oscError, "[OSC] ")
KESTRIN_CATEGORY(ltcInfo, "[LTC] ")
KESTRIN_CATEGORY(ltcError, "[LTC] ")
KESTRIN_CATEGORY(sACNInfo, "[sACN] ")
KESTRIN_CATEGORY(sACNError, "[sACN] ")
KESTRIN_CATEGORY(oscActionsInfo, "[OSC Actions] ")
KESTRIN_CATEGORY(midiActionsInfo, "[MIDI Actions] ")
KESTRIN_CATEGORY(midiActionsError, "[MIDI Actions] ")
KESTRIN_CATEGORY(recordingInfo, "[Recording] ")
KESTRIN_CATEGORY(recordingError, "[Recording] ")
KESTRIN_CATEGORY(ndiInfo, "[NDI] ")
KESTRIN_CATEGORY(ndiError, "[NDI] ")
KESTRIN_CATEGORY(systemInfo, "[System] ")
KESTRIN_CATEGORY(systemError, "[System] ")
KESTRIN_CATEGORY(updaterInfo, "[Updater] ")
KESTRIN_CATEGORY(updaterError, "[Updater] ")
KESTRIN_CATEGORY(fileInfo, "[File] ")
KESTRIN_CATEGORY(fileError, "[File] ")
KESTRIN_CATEGORY(settingsInfo, "[Settings] ")
KESTRIN_CATEGORY(settingsError, "[Settings] ")
KESTRIN_CATEGORY(eosInfo, "[Eos] ")
KESTRIN_CATEGORY(otpError, "[OTP] ")
KESTRIN_CATEGORY(stsError, "[STS] ")
KESTRIN_CATEGORY(midiError, "[MIDI] ")
KESTRIN_CATEGORY(ma2Error, "[grandMA2] ")
KESTRIN_CATEGORY(etcResponseError, "[ETC Response] ")
KESTRIN_CATEGORY(compositionInfo, "[Composition] ")
KESTRIN_CATEGORY(digicoInfo, "[DiGiCo] ")
KESTRIN_CATEGORY(digicoError, "[DiGiCo] ")
KESTRIN_CATEGORY(ma3Info, "[grandMA3] ")
KESTRIN_CATEGORY(ma3Error, "[grandMA3] ")
KESTRIN_CATEGORY(deviceInfo, "[Device Info] ")
KESTRIN_CATEGORY(deviceSystemInfo, "[System] ")
#undef KESTRIN_CATEGORY

std::string Log::escaped(std::string_view text, std::size_t maxBytes) { return std::string(text.substr(0, maxBytes)); }
} // namespace kestrin
