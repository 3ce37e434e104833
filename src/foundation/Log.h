#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QUrl;
class QUuid;

namespace kestrin {

class LogDestination;
class ConnectionStatus;
struct NetworkInterface;
struct LocalizedStringResource;
enum class ConnectionKind : int;

// The logging facade: one pair of functions per category, and the fixed
// messages built on top of them. Each call composes its line on the calling
// thread and queues it; callers never wait for the disk.
class Log {
public:
    Log() = delete;

    // The application log ("KestrinLog1.log") and the device log
    // ("KestrinDeviceLog1.log") in "Support/Logs"; made on first use.
    static LogDestination& logger();
    static LogDestination& deviceLogger();
    // Waits until every line logged so far is in its file (quit, tests).
    static bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lines dropped because the writer fell behind.
    static std::uint64_t droppedLineCount();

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
    // CR, LF, other control characters, DEL and bytes that are not UTF-8 are
    // escaped ("\n", "\x1b"), and the result is cut to at most maxBytes at a
    // character boundary, ending in "…" when cut. No peer can forge a line.
    static std::string escaped(std::string_view text, std::size_t maxBytes = 512);

    // ---- Recording lifecycle ("[Recording] ") ----
    struct RecordingDescription {
        std::string resolution;
        std::string composition;
        std::string frameRate;
        std::string videoDevice;
        std::string audioDevice;
    };
    static void recordingStarted(const RecordingDescription& recording);
    static void recordingStartFailed(std::string_view reason);
    static void recordingStartFailedEnglish(const LocalizedStringResource& reason);
    static void recordingStopFailed(std::string_view error);
    static void recordingStoppedLowDiskSpace(std::string_view details);
    static void recordingStoppedLowBattery(std::string_view details);
    static void recordingStoppedWriteFailed(std::string_view error);
    static void recordingFileWriteFailed(std::string_view duration, std::string_view error);
    static void recordingNotRestarted(std::string_view reason);
    static void recordingFinalizing(std::string_view length);
    static void recordingFinalized();
    static void recordingPathUnavailable(std::optional<std::string_view> path);
    static void snapshotPathUnavailable(std::optional<std::string_view> path);
    static void cueSnapshotPathUnavailable(std::optional<std::string_view> path);
    static void snapshotStartFailed(std::string_view error);
    static void cueSnapshotSaved(std::string_view source);
    static void cueSnapshotSaveFailed(std::string_view source);
    // Values in their textual form, made by the caller.
    static void settingChanged(std::string_view setting, std::string_view oldValue, std::string_view newValue);

    // ---- Capture devices and formats ("[Recording] "); formats as texts ----
    static void cameraSwitched(std::string_view name, std::string_view identifier);
    static void cameraSwitchFailed(std::string_view name, std::string_view identifier);
    static void cameraRemoved(std::string_view name);
    static void cameraRemovedWhileRecording(std::string_view name);
    static void cameraHasNoValidResolutions(std::string_view name);
    static void cameraFormatSwitched(std::string_view chosenFormat, std::string_view requestedFormat);
    static void cameraFormatSwitchedUnrequested(std::string_view chosenFormat);
    static void cameraFormatSwitchFailed(std::string_view requestedFormat);
    static void cameraConnectionSwitched(std::string_view connection);
    static void cameraConnectionSwitchFailed(std::string_view connection);
    static void audioDeviceSwitched(std::string_view name, std::string_view identifier);
    static void audioDeviceSwitchFailed(std::string_view name, std::string_view identifier);
    static void audioDeviceRemoved(std::string_view name);
    static void audioDeviceRemovedWhileRecording(std::string_view name);
    // No requested format reads "{preferred}".
    static void audioFormatSwitched(std::string_view chosenFormat, std::optional<std::string_view> requestedFormat);
    static void audioFormatSwitchFailed(std::optional<std::string_view> requestedFormat);
    static void audioConnectionSwitched(std::string_view connection);
    static void audioConnectionSwitchFailed(std::string_view connection);
    static void timecodeAudioConnectionSwitched(std::string_view connection);
    static void timecodeAudioConnectionSwitchFailed(std::string_view connection);
    static void timecodeAudioDeviceRemoved(std::string_view name);

    // ---- Audio processing and writing ("[Recording] ") ----
    static void audioRecordingConfigured(std::string_view codec, std::optional<std::string_view> bitDepth,
                                         bool channelLayoutAssignment);
    static void audioNotRecorded(std::string_view reason);
    static void recordedAudioInspectionFailed(std::string_view error);
    // channelIndex counts from 0; the text counts from 1.
    static void audioChannelOutputToggled(std::int64_t channelIndex, std::string_view channelName, bool enabled);
    static void audioChannelNameDiscarded(std::string_view name, std::int64_t channelIndex);
    static void captureSessionRuntimeError(std::string_view error);
    static void videoAppendFailed(std::optional<std::string_view> error);
    static void audioAppendFailed(std::optional<std::string_view> error);
    static void audioNotProcessablePerChannel(std::string_view format, std::string_view reason);
    static void audioSamplesUnreadable(std::int32_t status);
    static void channelVolumeNotApplied(std::int64_t volumeCount, std::int64_t channelCount);
    static void channelLayoutAttached(std::string_view layoutName, std::uint32_t channelCount);

    // ---- NDI sources ("[NDI] ") ----
    static void ndiSourceFound(std::string_view sourceName);
    static void ndiSourceLost(std::string_view sourceName);
    static void ndiAudioFormatChanged(std::optional<std::string_view> sourceName);
    static void ndiUnsupportedPixelFormat(std::optional<std::string_view> sourceName);

    // ---- Device lists ("[Device Info] ", device logger) ----
    // Each description may span several lines; video false means audio.
    static void avFoundationDevicesDiscovered(const std::vector<std::string>& descriptions, bool video);
    static void deckLinkDevicesDiscovered(const std::vector<std::string>& descriptions, bool video);

    // ---- QLab workspaces ("[Network] ") ----
    struct HostPort {
        std::string host;
        std::uint16_t port = 0;
    };
    // No endpoint means server discovery.
    static void qlabWorkspaceConnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                       const QUuid& id, bool view);
    static void qlabWorkspaceDisconnected(const std::optional<HostPort>& endpoint, const ConnectionStatus& status,
                                          const QUuid& id, std::optional<std::string_view> error = std::nullopt);
    static void qlabWorkspacePermissionsChanged(const ConnectionStatus& status, const QUuid& id, bool view);

    // ---- Network interfaces and Eos ----
    static void interfacesDiscovered(const std::vector<NetworkInterface>& interfaces);
    static void eosDiscoveryStartFailed(std::optional<std::string_view> interfaceName);
    static void oscSendFailed(std::string_view addressPattern);
    static void oscParseFailed(std::string_view error);
    // Times and difference as texts; forControls says the controls link carried it.
    static void eosPingSent(std::string_view time, bool forControls);
    static void eosPingResponseReceived(std::string_view time, std::string_view difference, bool forControls);
    static void eosLogMessage(std::string_view text);

    // ---- Parse failures of other inputs ----
    static void etcResponseParseFailed(std::string_view error);
    static void stsParseFailed(std::string_view error);
    static void otpParseFailed(std::string_view error);

    // ---- MIDI ----
    static void ma2InputConnectionAddFailed(std::string_view error);
    static void ma2InputAddFailed(std::string_view error);
    static void midiInputConnectionAddFailed(std::string_view error);
    static void midiInputAddFailed(std::string_view error);
    static void midiActionsInputConnectionAddFailed(std::string_view error);
    static void midiActionsInputAddFailed(std::string_view error);
    static void midiServiceStartFailed(std::string_view error);

    // ---- OSC actions ("[OSC Actions] ") ----
    static void oscActionsConnected(std::string_view hostname, std::string_view name, const QUuid& id);
    static void oscActionsDisconnected(std::string_view hostname, const ConnectionStatus& status, const QUuid& id,
                                       std::optional<std::string_view> error = std::nullopt);
    static void oscActionsListening(std::string_view name, const QUuid& id);
    static void oscActionsListeningStopped(std::string_view name, const QUuid& id,
                                           std::optional<std::string_view> error = std::nullopt);
    static void oscActionsClientConnected(std::string_view clientAddress, std::string_view name, const QUuid& id);
    static void oscActionsClientDisconnected(std::string_view clientAddress, std::string_view name, const QUuid& id);
    static void showNameSet(std::string_view showName);
    static void showNumberSet(std::int64_t showNumber);
    static void compositionSet(std::int64_t compositionNumber);

    // ---- sACN ("[sACN] ") ----
    static void sacnStatusTransmissionStopped(std::string_view error);
    static void sacnInterfaceChangeFailed(std::string_view error);

    // ---- Files and settings ----
    static void deviceSettingsCreated(std::string_view reason);
    // Where the unreadable file was moved, or none when it could not be moved.
    static void deviceSettingsUnreadable(const std::optional<std::string>& movedTo, std::string_view reason);
    static void deviceSettingsWriteFailed(std::string_view error);
    static void directoryCreateFailed(const QUrl& url);
    static void directoryCreateFailed(const std::filesystem::path& folder);
    static void portableSettingsCreated(std::string_view reason);
    static void portableSettingsVersionWriteFailed(std::string_view error);
    static void portableSettingsWriteFailed(std::string_view error);
    static void settingsFileOpenFailed(std::optional<std::string_view> fileName, std::string_view error);
    static void settingsFileNewFailed(std::string_view error);
    static void imageImportFailed(std::string_view error);
    static void navigationStateSaveFailed(std::string_view error);
    static void navigationStateRestoreFailed(std::string_view error);

    // ---- Updater and system ----
    static void updaterStartFailed(std::string_view error);
    static void updateMethodChanged(const LocalizedStringResource& method);
    static void updateIntervalChanged(const LocalizedStringResource& interval);
    static void updateChannelChanged(const LocalizedStringResource& channel);
    static void updateDismissed(std::string_view version);
    static void updateSkipped(std::string_view version);
    static void updateInstalled(std::string_view version);
    static void updateUnknownChoice(std::string_view version);
    static void shutdownFailed(std::string_view error);

    // The launch record: launch message to both logs, the computer, the
    // program's path, the show name and one count per connection kind.
    static void settingsLoaded(std::string_view showName, const std::vector<ConnectionKind>& connectionKinds);

    // "Launched Kestrin …" from the build information.
    static std::string launchMessage();
    static std::string launchMessage(std::string_view version, std::string_view buildText, std::string_view channel,
                                     std::int64_t betaNumber, std::string_view buildDate);
    // "Device OS: …, CPU Count: …, Memory: …, System Uptime: …" of this computer.
    static std::string deviceSystemDescription();
    static std::string deviceSystemDescription(std::string_view osVersion, std::int64_t cpuCount,
                                               std::uint64_t physicalMemory, double uptimeSeconds);
    // Decimal gigabytes, "17.18 GB"; a value beyond int64 gives a fixed text.
    static std::string physicalMemoryText(std::uint64_t bytes);
};

} // namespace kestrin
