#pragma once

#include "brellow/CaptureAudioFormat.h"

#include "platform/PulseAudioStreamFormat.h"

#include <optional>

namespace brellow {

// The stream description of a sound-server format; none for a format the
// server does not know. A-law and mu-law carry their own format ids, so they
// never become a linear PCM format.
std::optional<AudioStreamDescription> describePulseFormat(const kestrin::PulseStreamFormat& format);

// The sound-server format whose description is this linear PCM format (rate,
// channels, bits and flags); none for one the server cannot deliver.
std::optional<kestrin::PulseStreamFormat> pulseFormatFor(const CaptureAudioFormat& format);

} // namespace brellow
