#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The logging facade: one pair of functions per category. Each writes the
// category prefix and the message; callers never wait for the disk.
// The fixed messages built on top of these live in LogMessages.h.
class Log {
public:
    Log() = delete;

    static void networkInfo(std::string_view message);
    static void networkError(std::string_view message);
    static void oscError(std::string_view message);
    static void ltcInfo(std::string_view message);
    static void ltcError(std::string_view message);
    static void sACNInfo(std::string_view message);
    static void sACNError(std::string_view message);
    static void oscActionsInfo(std::string_view message);
    static void midiActionsInfo(std::string_view message);
    static void midiActionsError(std::string_view message);
    static void recordingInfo(std::string_view message);
    static void recordingError(std::string_view message);
    static void ndiInfo(std::string_view message);
    static void ndiError(std::string_view message);
    static void systemInfo(std::string_view message);
    static void systemError(std::string_view message);
    static void updaterInfo(std::string_view message);
    static void updaterError(std::string_view message);
    static void fileInfo(std::string_view message);
    static void fileError(std::string_view message);
    static void settingsInfo(std::string_view message);
    static void settingsError(std::string_view message);
    static void eosInfo(std::string_view message);
    static void otpError(std::string_view message);
    static void stsError(std::string_view message);
    static void midiError(std::string_view message);
    static void ma2Error(std::string_view message);
    static void etcResponseError(std::string_view message);
    static void compositionInfo(std::string_view message);
    static void digicoInfo(std::string_view message);
    static void digicoError(std::string_view message);
    static void ma3Info(std::string_view message);
    static void ma3Error(std::string_view message);
    // Device logger.
    static void deviceInfo(std::string_view message);
    static void deviceSystemInfo(std::string_view message);

    // Text from outside (peers, files, devices) before it goes into a message:
    // control characters escaped, length capped, so no peer can forge a line.
    static std::string escaped(std::string_view text, std::size_t maxBytes = 512);
};

} // namespace kestrin
