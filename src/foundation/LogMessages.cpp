// The fixed messages of the log. Every text that comes from outside (peers,
// devices, files, the operator) goes through Log::escaped first.
#include "foundation/Log.h"

#include "BuildInfo.h"
#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"
#include "foundation/LogText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

namespace kestrin {

namespace logtext {
std::string nowText() { return DateFormatter::timeWithMilliseconds(QDateTime::currentDateTime()).toStdString(); }
} // namespace logtext

namespace {
using namespace logtext;

std::string deviceList(std::string_view framework, const std::vector<std::string>& descriptions, bool video) {
    std::string joined;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += multiline(descriptions[i]);
    }
    return fmt::format("Discovered {} {} Devices:\n**********\n{}\n**********", framework, video ? "Video" : "Audio",
                       joined);
}

// The two input texts shared by the grandMA2, MIDI and MIDI actions
// categories; each caller passes its own category's error function.
using CategoryFunction = void (*)(std::string_view);
void inputConnectionAddFailed(std::string_view error, CategoryFunction category) {
    category(fmt::format("Unable to add input connection to with: {}", e(error)));
}
void inputAddFailed(std::string_view error, CategoryFunction category) {
    category(fmt::format("Unable to add input with: {}", e(error)));
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parse with the sign so that INT64_MIN is in range.
    std::string signedDigits = negative ? "-" : "";
    signedDigits.append(digits);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (ec != std::errc() || end != signedDigits.data() + signedDigits.size()) return std::nullopt;
    return value;
}

double systemUptimeSeconds() {
    std::ifstream file("/proc/uptime");
    std::string text;
    std::getline(file, text);
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds;
}

std::uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

} // namespace

// ---- Recording lifecycle ----

void Log::recordingStarted(const RecordingDescription& r) {
    recordingInfo(fmt::format(
        "Recording started with resolution: {}, composition: {}, frame rate: {}, video device: {}, audio device: {}",
        e(r.resolution), e(r.composition), e(r.frameRate), e(r.videoDevice), e(r.audioDevice)));
}
void Log::recordingStartFailed(std::string_view reason) {
    recordingInfo(fmt::format("Failed to start recording because {}", e(reason)));
}
void Log::recordingStartFailedEnglish(const LocalizedStringResource& reason) {
    recordingInfo(fmt::format("Failed to start recording because {}", english(reason)));
}
void Log::recordingStopFailed(std::string_view error) {
    recordingError(fmt::format("Failed to stop recording with error: {}", e(error)));
}
void Log::recordingStoppedLowDiskSpace(std::string_view details) {
    recordingError(fmt::format("Recording was stopped due to low disk space {}", e(details)));
}
void Log::recordingStoppedLowBattery(std::string_view details) {
    recordingError(fmt::format("Recording was stopped due to low battery {}", e(details)));
}
void Log::recordingStoppedWriteFailed(std::string_view error) {
    recordingError(fmt::format("Recording was stopped as the file could not be written: {}", e(error)));
}
void Log::recordingFileWriteFailed(std::string_view duration, std::string_view error) {
    recordingError(fmt::format("The recording file could not be written after {} with error: {}", e(duration), e(error)));
}
void Log::recordingNotRestarted(std::string_view reason) {
    recordingInfo(fmt::format("Recording was not restarted after the file could not be written, as {}", e(reason)));
}
void Log::recordingFinalizing(std::string_view length) {
    recordingInfo(fmt::format("Finalizing recording of length {} started at {}", e(length), nowText()));
}
void Log::recordingFinalized() { recordingInfo(fmt::format("Finalizing recording completed at {}", nowText())); }
void Log::recordingPathUnavailable(std::optional<std::string_view> p) {
    recordingError(fmt::format("Recording path ({}) is unavailable, storing to desktop", p ? path(*p) : "unassigned"));
}
void Log::snapshotPathUnavailable(std::optional<std::string_view> p) {
    recordingError(fmt::format("Snapshot path ({}) is unavailable, storing to desktop", p ? path(*p) : "unassigned"));
}
void Log::cueSnapshotPathUnavailable(std::optional<std::string_view> p) {
    recordingError(
        fmt::format("Cue snapshot path ({}) is unavailable, storing to desktop", p ? path(*p) : "unassigned"));
}
void Log::snapshotStartFailed(std::string_view error) {
    recordingError(fmt::format("Failed to start snapshot {}", e(error)));
}
void Log::cueSnapshotSaved(std::string_view source) {
    recordingInfo(fmt::format("Successfully saved the cue snapshot from {}", e(source)));
}
void Log::cueSnapshotSaveFailed(std::string_view source) {
    recordingError(fmt::format("Failed to save the cue snapshot from {}", e(source)));
}
void Log::settingChanged(std::string_view setting, std::string_view oldValue, std::string_view newValue) {
    recordingInfo(fmt::format("{{Setting}} {}: {} -> {}", e(setting), e(oldValue), e(newValue)));
}

// ---- Capture devices and formats ----

void Log::cameraSwitched(std::string_view name, std::string_view identifier) {
    recordingInfo(fmt::format("Switched to camera {} ({})", e(name), e(identifier)));
}
void Log::cameraSwitchFailed(std::string_view name, std::string_view identifier) {
    recordingError(fmt::format("Failed to switch to camera {} ({})", e(name), e(identifier)));
}
void Log::cameraRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected camera {} has been removed", e(name)));
}
void Log::cameraRemovedWhileRecording(std::string_view name) {
    recordingError(fmt::format("Selected camera {} has been removed while recording", e(name)));
}
void Log::cameraHasNoValidResolutions(std::string_view name) {
    recordingError(fmt::format("No valid resolutions were found for camera {}", e(name)));
}
void Log::cameraFormatSwitched(std::string_view chosen, std::string_view requested) {
    recordingInfo(fmt::format("Switched to camera format {} with requested format {}", e(chosen), e(requested)));
}
void Log::cameraFormatSwitchedUnrequested(std::string_view chosen) {
    recordingInfo(fmt::format("Switched to camera format {} without a requested format change", e(chosen)));
}
void Log::cameraFormatSwitchFailed(std::string_view requested) {
    recordingError(
        fmt::format("Failed to switch to camera format {} and could not find a valid format", e(requested)));
}
void Log::cameraConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to camera connection {}", e(connection)));
}
void Log::cameraConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to camera connection {}", e(connection)));
}
void Log::audioDeviceSwitched(std::string_view name, std::string_view identifier) {
    recordingInfo(fmt::format("Switched to audio device {} ({})", e(name), e(identifier)));
}
void Log::audioDeviceSwitchFailed(std::string_view name, std::string_view identifier) {
    recordingError(fmt::format("Failed to switch to audio device {} ({})", e(name), e(identifier)));
}
void Log::audioDeviceRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected audio device {} has been removed", e(name)));
}
void Log::audioDeviceRemovedWhileRecording(std::string_view name) {
    recordingError(fmt::format("Selected audio device {} has been removed while recording", e(name)));
}
void Log::audioFormatSwitched(std::string_view chosen, std::optional<std::string_view> requested) {
    recordingInfo(fmt::format("Switched audio device to format {} with requested format {}", e(chosen),
                              e(requested, "{preferred}")));
}
void Log::audioFormatSwitchFailed(std::optional<std::string_view> requested) {
    recordingError(fmt::format("Failed to switch to audio device to format {} and could not find a valid format",
                               e(requested, "{preferred}")));
}
void Log::audioConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to audio device connection {}", e(connection)));
}
void Log::audioConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to audio device connection {}", e(connection)));
}
void Log::timecodeAudioConnectionSwitched(std::string_view connection) {
    recordingInfo(fmt::format("Switched to timecode audio device connection {}", e(connection)));
}
void Log::timecodeAudioConnectionSwitchFailed(std::string_view connection) {
    recordingError(fmt::format("Failed to switch to timecode audio device connection {}", e(connection)));
}
void Log::timecodeAudioDeviceRemoved(std::string_view name) {
    recordingInfo(fmt::format("Selected timecode audio device {} has been removed", e(name)));
}

// ---- Audio processing and writing ----

void Log::audioRecordingConfigured(std::string_view codec, std::optional<std::string_view> bitDepth,
                                   bool channelLayoutAssignment) {
    recordingInfo(fmt::format("Audio recording configured with codec {}, bit depth {}, channel layout assignment {}",
                              e(codec), e(bitDepth, "not set"), enabledText(channelLayoutAssignment)));
}
void Log::audioNotRecorded(std::string_view reason) {
    recordingError(fmt::format("Audio is not being recorded: {}; the source may have changed its channels or format",
                               e(reason)));
}
void Log::recordedAudioInspectionFailed(std::string_view error) {
    recordingError(fmt::format("Inspecting the audio format of the recorded file failed due to error {}", e(error)));
}
void Log::audioChannelOutputToggled(std::int64_t channelIndex, std::string_view channelName, bool enabled) {
    // Operators count channels from 1.
    recordingInfo(fmt::format("Audio channel {} ({}) {} for output", channelIndex + 1, e(channelName),
                              enabledText(enabled)));
}
void Log::audioChannelNameDiscarded(std::string_view name, std::int64_t channelIndex) {
    recordingError(fmt::format("Discarded the name {} for audio channel {}, which is no longer delivered", e(name),
                               channelIndex + 1));
}
void Log::captureSessionRuntimeError(std::string_view error) {
    recordingError(fmt::format("Capture session runtime error: {}", e(error)));
}
void Log::videoAppendFailed(std::optional<std::string_view> error) {
    recordingError(fmt::format("Appending a video sample buffer failed due to error {}",
                               e(error, "no error description")));
}
void Log::audioAppendFailed(std::optional<std::string_view> error) {
    recordingError(fmt::format("Appending an audio sample buffer failed due to error {}",
                               e(error, "no error description")));
}
void Log::audioNotProcessablePerChannel(std::string_view format, std::string_view reason) {
    recordingError(fmt::format("Audio delivered as {} cannot be processed per channel ({})", e(format), e(reason)));
}
void Log::audioSamplesUnreadable(std::int32_t status) {
    recordingError(fmt::format("Audio samples could not be read ({})", status));
}
void Log::channelVolumeNotApplied(std::int64_t volumeCount, std::int64_t channelCount) {
    recordingError(fmt::format("Channel volume is not being applied to audio: {} volumes for {} channels; the source "
                               "may have changed its channel count",
                               volumeCount, channelCount));
}
void Log::channelLayoutAttached(std::string_view layoutName, std::uint32_t channelCount) {
    recordingInfo(fmt::format("Attached channel layout {} for {} channel audio (input had no channel layout)",
                              e(layoutName), channelCount));
}

// ---- NDI ----

void Log::ndiSourceFound(std::string_view sourceName) {
    ndiInfo(fmt::format("Found an NDI Source: {}", e(sourceName)));
}
void Log::ndiSourceLost(std::string_view sourceName) { ndiInfo(fmt::format("Lost an NDI Source: {}", e(sourceName))); }
void Log::ndiAudioFormatChanged(std::optional<std::string_view> sourceName) {
    ndiInfo(fmt::format("The audio format changed for an active NDI Source: {}", e(sourceName, "missing")));
}
void Log::ndiUnsupportedPixelFormat(std::optional<std::string_view> sourceName) {
    ndiError(fmt::format("An unsupported pixel format was received for NDI Source: {}", e(sourceName, "missing")));
}

// ---- Device lists ----

void Log::avFoundationDevicesDiscovered(const std::vector<std::string>& descriptions, bool video) {
    deviceInfo(deviceList("AVFoundation", descriptions, video));
}
void Log::deckLinkDevicesDiscovered(const std::vector<std::string>& descriptions, bool video) {
    deviceInfo(deviceList("DeckLink", descriptions, video));
}

// ---- QLab ----

// ---- Network interfaces and Eos ----

void Log::eosDiscoveryStartFailed(std::optional<std::string_view> interfaceName) {
    networkInfo(fmt::format("[Eos] Failed to start discovery services on interface {}", e(interfaceName, "[none]")));
}
void Log::oscSendFailed(std::string_view addressPattern) {
    oscError(fmt::format("Failed to send OSC message {}", e(addressPattern)));
}
void Log::oscParseFailed(std::string_view error) {
    oscError(fmt::format("Failed to parse OSC message with error: {}", e(error)));
}
void Log::eosPingSent(std::string_view time, bool forControls) {
    eosInfo(fmt::format("Eos ping sent at {}{}", e(time), forControls ? " for controls" : ""));
}
void Log::eosPingResponseReceived(std::string_view time, std::string_view difference, bool forControls) {
    eosInfo(fmt::format("Eos ping response received at {} difference {}{}", e(time), e(difference),
                        forControls ? " for controls" : ""));
}
void Log::eosLogMessage(std::string_view text) { eosInfo(fmt::format("Eos log message: {}", e(text))); }

// ---- Parse failures ----

void Log::etcResponseParseFailed(std::string_view error) {
    etcResponseError(fmt::format("Failed to parse ETC Response message with error: {}", e(error)));
}
void Log::stsParseFailed(std::string_view error) {
    stsError(fmt::format("Failed to parse STS message with error: {}", e(error)));
}
void Log::otpParseFailed(std::string_view error) {
    otpError(fmt::format("Failed to parse OTP message with error: {}", e(error)));
}

// ---- MIDI ----

void Log::ma2InputConnectionAddFailed(std::string_view error) { inputConnectionAddFailed(error, &Log::ma2Error); }
void Log::ma2InputAddFailed(std::string_view error) { inputAddFailed(error, &Log::ma2Error); }
void Log::midiInputConnectionAddFailed(std::string_view error) { inputConnectionAddFailed(error, &Log::midiError); }
void Log::midiInputAddFailed(std::string_view error) { inputAddFailed(error, &Log::midiError); }
void Log::midiActionsInputConnectionAddFailed(std::string_view error) {
    inputConnectionAddFailed(error, &Log::midiActionsError);
}
void Log::midiActionsInputAddFailed(std::string_view error) { inputAddFailed(error, &Log::midiActionsError); }
void Log::midiServiceStartFailed(std::string_view error) {
    midiError(fmt::format("Unable to start MIDI service with: {}", e(error)));
}

// ---- OSC actions ----

void Log::oscActionsConnected(std::string_view hostname, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("Connected for OSC actions to [{}] using TCP client for connection {} ({})",
                               e(hostname), e(name), uuidText(id)));
}
void Log::oscActionsListening(std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("Listening for OSC actions using UDP for connection {} ({})", e(name), uuidText(id)));
}
void Log::oscActionsListeningStopped(std::string_view name, const QUuid& id, std::optional<std::string_view> error) {
    oscActionsInfo(fmt::format("Stopped listening for OSC actions using UDP for connection {} ({}){}", e(name),
                               uuidText(id), withError(" with error ", error)));
}
void Log::oscActionsClientConnected(std::string_view clientAddress, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("OSC actions client at [{}] connected to TCP server for connection {} ({})",
                               e(clientAddress), e(name), uuidText(id)));
}
void Log::oscActionsClientDisconnected(std::string_view clientAddress, std::string_view name, const QUuid& id) {
    oscActionsInfo(fmt::format("OSC actions client at [{}] disconnected from TCP server for connection {} ({})",
                               e(clientAddress), e(name), uuidText(id)));
}
void Log::showNameSet(std::string_view showName) { oscActionsInfo(fmt::format("Set show name to {}", e(showName))); }
void Log::showNumberSet(std::int64_t showNumber) { oscActionsInfo(fmt::format("Set show number to {}", showNumber)); }
void Log::compositionSet(std::int64_t compositionNumber) {
    oscActionsInfo(fmt::format("Set composition to {}", compositionNumber));
}

// ---- sACN ----

void Log::sacnStatusTransmissionStopped(std::string_view error) {
    sACNError(fmt::format("Stopped transmitting status messages with error {}", e(error)));
}
void Log::sacnInterfaceChangeFailed(std::string_view error) {
    sACNError(fmt::format("Failed to change interfaces with error {}", e(error)));
}

// ---- Files and settings ----

void Log::deviceSettingsCreated(std::string_view reason) {
    fileInfo(fmt::format("Created new persistent device settings because {}", e(reason)));
}
void Log::deviceSettingsUnreadable(const std::optional<std::string>& movedTo, std::string_view reason) {
    if (movedTo) {
        fileError(fmt::format("Moved the unreadable device settings to {} because {}", path(*movedTo), e(reason)));
    } else {
        fileError(fmt::format("Could not move the unreadable device settings aside, so they are left in place and "
                              "not saved until the next start, because {}",
                              e(reason)));
    }
}
void Log::deviceSettingsWriteFailed(std::string_view error) {
    fileError(fmt::format("Writing the device settings persistent failed because {}", e(error)));
}
void Log::directoryCreateFailed(const QUrl& url) {
    settingsError(fmt::format("Failed to create directory at {}", path(url.toString(QUrl::FullyEncoded).toStdString())));
}
void Log::directoryCreateFailed(const std::filesystem::path& folder) {
    QString local = QString::fromStdString(folder.string());
    if (!local.endsWith('/')) local += '/';
    directoryCreateFailed(QUrl::fromLocalFile(local));
}
void Log::portableSettingsCreated(std::string_view reason) {
    fileInfo(fmt::format("Created new persistent portable settings because {}", e(reason)));
}
void Log::portableSettingsVersionWriteFailed(std::string_view error) {
    fileError(fmt::format("Writing the portable settings version persistent failed because {}", e(error)));
}
void Log::portableSettingsWriteFailed(std::string_view error) {
    fileError(fmt::format("Writing the portable settings persistent failed because {}", e(error)));
}
void Log::settingsFileOpenFailed(std::optional<std::string_view> fileName, std::string_view error) {
    if (fileName) {
        fileError(fmt::format("[Open] failed opening {} because {}", path(*fileName), e(error)));
    } else {
        fileError(fmt::format("[Open] failed opening because {}", e(error)));
    }
}
void Log::settingsFileNewFailed(std::string_view error) { fileError(fmt::format("[New] failed because {}", e(error))); }
void Log::imageImportFailed(std::string_view error) {
    settingsError(fmt::format("Importing an image failed because {}", e(error)));
}
void Log::navigationStateSaveFailed(std::string_view error) {
    fileError(fmt::format("Saving navigation state failed because {}", e(error)));
}
void Log::navigationStateRestoreFailed(std::string_view error) {
    fileError(fmt::format("Restoring navigation state failed because {}", e(error)));
}

// ---- Updater and system ----

void Log::updaterStartFailed(std::string_view error) {
    updaterError(fmt::format("Failed to start the updater with error: {}", e(error)));
}
void Log::updateMethodChanged(const LocalizedStringResource& method) {
    updaterInfo(fmt::format("Switch automatic update method to: {}", english(method)));
}
void Log::updateIntervalChanged(const LocalizedStringResource& interval) {
    updaterInfo(fmt::format("Switch automatic update interval to: {}", english(interval)));
}
void Log::updateChannelChanged(const LocalizedStringResource& channel) {
    updaterInfo(fmt::format("Switch automatic update channel to: {}", english(channel)));
}
void Log::updateDismissed(std::string_view version) {
    updaterInfo(fmt::format("User opted to dismiss an update to {}", e(version)));
}
void Log::updateSkipped(std::string_view version) {
    updaterInfo(fmt::format("User opted to skip an update to {}", e(version)));
}
void Log::updateInstalled(std::string_view version) {
    updaterInfo(fmt::format("User opted to install an update to {}", e(version)));
}
void Log::updateUnknownChoice(std::string_view version) {
    updaterInfo(fmt::format("User opted for an unknown option for an update to {}", e(version)));
}
void Log::shutdownFailed(std::string_view error) {
    systemError(fmt::format("Failed to run system shutdown with error: {}", e(error)));
}

// ---- Launch record ----

std::string Log::launchMessage(std::string_view version, std::string_view buildText, std::string_view channel,
                               std::int64_t betaNumber, std::string_view buildDate) {
    const auto build = decimalInteger(buildText);
    if (!build) return "Launched Kestrin";
    const std::string suffix = buildDate.empty() ? std::string() : fmt::format(" [{}]", buildDate);
    if (channel == "beta") {
        return fmt::format("Launched Kestrin {} Beta {} ({}){}", version, betaNumber, *build, suffix);
    }
    return fmt::format("Launched Kestrin {}{}", version, suffix);
}

std::string Log::launchMessage() {
    return launchMessage(buildinfo::shortVersion, buildinfo::buildNumber, buildinfo::buildChannel,
                         buildinfo::betaNumber, buildinfo::buildDate);
}

std::string Log::physicalMemoryText(std::uint64_t bytes) {
    if (bytes > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return "unknown";
    // Decimal gigabytes with at most two decimals, trailing zeros dropped.
    const std::uint64_t hundredths = (bytes + 5'000'000) / 10'000'000;
    const std::uint64_t whole = hundredths / 100;
    const std::uint64_t fraction = hundredths % 100;
    if (fraction == 0) return fmt::format("{} GB", whole);
    if (fraction % 10 == 0) return fmt::format("{}.{} GB", whole, fraction / 10);
    return fmt::format("{}.{:02} GB", whole, fraction);
}

std::string Log::deviceSystemDescription(std::string_view osVersion, std::int64_t cpuCount,
                                         std::uint64_t physicalMemory, double uptimeSeconds) {
    return fmt::format("Device OS: {}, CPU Count: {}, Memory: {}, System Uptime: {}", osVersion, cpuCount,
                       physicalMemoryText(physicalMemory),
                       TimeInterval::uptimeText(uptimeSeconds).toStdString());
}

std::string Log::deviceSystemDescription() {
    const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    return deviceSystemDescription(e(QSysInfo::prettyProductName().toStdString()),
                                   processors > 0 ? processors : std::int64_t(std::thread::hardware_concurrency()),
                                   physicalMemoryBytes(), systemUptimeSeconds());
}

} // namespace kestrin
