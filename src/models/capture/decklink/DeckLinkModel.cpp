#include "models/capture/decklink/DeckLinkModel.h"

#include "foundation/SerialQueue.h"
#include "models/capture/CaptureLog.h"
#include "foundation/LocalizedStringResource.h"
#include "models/capture/PixelBuffer.h"

#include <QVariant>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace kestrin {
namespace {

using decklink::Device;
using decklink::DeviceRef;

constexpr int poolBufferCount = 30;
constexpr std::uint32_t supportedVideoMediaSubTypes[] = {
    decklink::subtype("420v"), decklink::subtype("420f"), decklink::subtype("2vuy"), decklink::subtype("v210"),
    decklink::subtype("dmb1")};

bool supportedSubtype(std::uint32_t subtype) {
    return std::find(std::begin(supportedVideoMediaSubTypes), std::end(supportedVideoMediaSubTypes), subtype) !=
           std::end(supportedVideoMediaSubTypes);
}

QString fourCCText(std::uint32_t code) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) text += QChar(char((code >> shift) & 0xFF));
    return text;
}

bool sameCandidates(const std::vector<DeviceRef>& candidates, const std::vector<DeviceRef>& listed) {
    return candidates == listed;
}

std::vector<DeviceRef> listedDevices(const auto& entries) {
    std::vector<DeviceRef> devices;
    for (const auto& entry : entries) devices.push_back(entry.device);
    return devices;
}

int largestChannelCount(const Device& device) {
    const auto counts = supportedAudioChannelCounts(device.captureAudioChannelCounts().value_or(std::vector<std::int64_t>{}));
    return counts.empty() ? 8 : static_cast<int>(*std::max_element(counts.begin(), counts.end()));
}

} // namespace

// ============================================================================
// Creation, start and stop
// ============================================================================

std::shared_ptr<DeckLinkModel> DeckLinkModel::make(Environment environment) {
    return std::shared_ptr<DeckLinkModel>(new DeckLinkModel(std::move(environment)));
}

DeckLinkModel::DeckLinkModel(Environment environment) : environment_(std::move(environment)) {
    if (environment_.api) browser_ = environment_.api->makeBrowser(decklink::ioDirectionCapture);
}

DeckLinkModel::~DeckLinkModel() {
    if (browser_) browser_->setDelegate({});
}

void DeckLinkModel::setRecordingModel(std::weak_ptr<DeckLinkRecordingEngine> engine) { engine_ = std::move(engine); }

void DeckLinkModel::start() {
    if (!browser_) return;
    if (environment_.accessAuthorized && !environment_.accessAuthorized()) return;
    browser_->setDelegate(weak_from_this());
    browser_->start();
}

void DeckLinkModel::stop() {
    if (browser_) browser_->setDelegate({});
}

void DeckLinkModel::report(const CaptureEvent& event) const {
    if (const auto engine = engine_.lock()) engine->reportCaptureEvent(event);
}

QString DeckLinkModel::identifier(const Device& device) { return QString::number(device.persistantID()); }

RecordingFrameworkDevice DeckLinkModel::frameworkDevice(const DeviceRef& device) {
    auto info = std::make_shared<DeckLinkDeviceInfo>();
    info->persistantID = device->persistantID();
    info->displayName = device->displayName();
    info->captureActiveVideoConnection = device->captureActiveVideoConnection();
    info->inputFormatDetectionSupported = device->inputFormatDetectionSupported();
    if (const auto connections = device->captureVideoConnections()) info->captureVideoConnections = *connections;
    if (const auto counts = device->captureAudioChannelCounts()) {
        QVariantList list;
        for (const auto count : *counts) list.push_back(QVariant::fromValue<qlonglong>(count));
        info->captureAudioChannelCounts = list;
    }
    // The same card keeps its snapshot while nothing in it changed, so that
    // the engine's device values compare equal.
    auto& held = infos_[device.get()];
    if (!held || held->persistantID != info->persistantID || held->displayName != info->displayName ||
        held->captureActiveVideoConnection != info->captureActiveVideoConnection ||
        held->captureVideoConnections != info->captureVideoConnections ||
        held->captureAudioChannelCounts != info->captureAudioChannelCounts) {
        held = info;
    }
    return RecordingFrameworkDevice{std::shared_ptr<const DeckLinkDeviceInfo>(held)};
}

DeviceRef DeckLinkModel::resolve(const RecordingFrameworkDevice& device) const {
    const auto* info = device.deckLink();
    if (!info) return nullptr;
    const QString id = QString::number(info->persistantID);
    if (const auto* entry = videoEntry(id)) return entry->device;
    if (const auto* entry = audioEntry(id)) return entry->device;
    for (const auto& [card, readers] : timecodeAudioDevices_) {
        if (identifier(*card) == id) return card;
    }
    return nullptr;
}

const DiscoveredDeckLinkVideoDevice* DeckLinkModel::videoEntry(const QString& id) const {
    for (const auto& entry : videoCaptureDevices_) {
        if (identifier(*entry.device) == id) return &entry;
    }
    return nullptr;
}

const DiscoveredDeckLinkAudioDevice* DeckLinkModel::audioEntry(const QString& id) const {
    for (const auto& entry : audioCaptureDevices_) {
        if (identifier(*entry.device) == id) return &entry;
    }
    return nullptr;
}

void DeckLinkModel::publishCaptureSnapshot() {
    CaptureSnapshot snapshot;
    snapshot.audioDevice = audioDevice_.get();
    for (const auto& [device, readers] : timecodeAudioDevices_) snapshot.timecode[device.get()] = readers;
    const std::lock_guard lock(snapshotMutex_);
    snapshot_ = std::move(snapshot);
}

// ============================================================================
// Discovery
// ============================================================================

void DeckLinkModel::didAddDevice(decklink::Browser&, Device&) { browserChanged(); }
void DeckLinkModel::didRemoveDevice(decklink::Browser&, Device&) { browserChanged(); }

void DeckLinkModel::browserChanged() {
    if (!environment_.postToMain) return;
    environment_.postToMain([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || self->engine_.expired()) return;
        self->refreshCaptureDevices(false);
    });
}

std::optional<MediaTime> DeckLinkModel::deckLinkFrameDuration(const decklink::VideoFormatDescription& format) {
    if (!format.frameDurationValue || !format.frameDurationTimescale) return std::nullopt;
    if (*format.frameDurationValue <= 0 || *format.frameDurationTimescale <= 0) return std::nullopt;
    return MediaTime{*format.frameDurationValue, *format.frameDurationTimescale};
}

std::vector<DeckLinkVideoDeviceFormat> DeckLinkModel::videoDeviceFormats(const Device& device) {
    const auto descriptions = device.captureVideoFormatDescriptions().value_or(std::vector<decklink::VideoFormatRef>{});
    std::vector<VideoDimensions> sizes;
    for (const auto& format : descriptions) {
        if (!format) continue;
        const VideoDimensions size{format->width, format->height};
        if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    std::vector<DeckLinkVideoDeviceFormat> result;
    for (const auto size : sizes) {
        std::vector<decklink::VideoFormatRef> group;
        for (const auto& format : descriptions) {
            if (format && format->width == size.width && format->height == size.height) group.push_back(format);
        }
        decklink::VideoFormatRef preferred;
        for (const auto subtype : supportedVideoMediaSubTypes) {
            const auto found = std::find_if(group.begin(), group.end(),
                                            [&](const auto& format) { return format->mediaSubtype == subtype; });
            if (found != group.end()) {
                preferred = *found;
                break;
            }
        }
        if (!preferred) preferred = group.front();
        for (const auto& format : group) {
            const auto duration = deckLinkFrameDuration(*format);
            if (!duration || !supportedSubtype(format->mediaSubtype)) continue;
            result.push_back({format, size, {FrameRateRange{*duration, *duration, true}}, format == preferred});
        }
    }
    return result;
}

std::vector<DeckLinkAudioDeviceFormat> DeckLinkModel::audioDeviceFormats(const Device& device) {
    auto descriptions = device.captureAudioFormatDescriptions().value_or(std::vector<decklink::AudioFormatRef>{});
    std::erase(descriptions, nullptr);
    const auto bits = [](const decklink::AudioFormatRef& format) {
        return format->stream ? format->stream->bitsPerChannel : 0u;
    };
    std::stable_sort(descriptions.begin(), descriptions.end(),
                     [&](const auto& a, const auto& b) { return bits(a) > bits(b); });
    std::vector<std::uint32_t> channelCounts;
    for (const auto& format : descriptions) {
        if (format->stream &&
            std::find(channelCounts.begin(), channelCounts.end(), format->stream->channelsPerFrame) == channelCounts.end())
            channelCounts.push_back(format->stream->channelsPerFrame);
    }
    std::map<const decklink::AudioFormatDescription*, std::set<RecordingAudioCodec>> preferredFor;
    for (const auto codec : {RecordingAudioCodec::aac, RecordingAudioCodec::linearPCM}) {
        const double preferredRate = codec == RecordingAudioCodec::aac ? 48000 : 96000;
        const auto standard = SampleRate::standardRates(codec == RecordingAudioCodec::linearPCM);
        for (const auto channels : channelCounts) {
            const auto withChannels = [&](const auto& format) {
                return format->stream && format->stream->channelsPerFrame == channels;
            };
            auto chosen = std::find_if(descriptions.begin(), descriptions.end(), [&](const auto& format) {
                return withChannels(format) && format->stream->sampleRate == preferredRate;
            });
            if (chosen == descriptions.end()) {
                chosen = std::find_if(descriptions.begin(), descriptions.end(), [&](const auto& format) {
                    return withChannels(format) && standard.count(SampleRate{format->stream->sampleRate}) > 0;
                });
            }
            if (chosen == descriptions.end()) chosen = std::find_if(descriptions.begin(), descriptions.end(), withChannels);
            if (chosen != descriptions.end()) preferredFor[chosen->get()].insert(codec);
        }
    }
    std::vector<DeckLinkAudioDeviceFormat> result;
    for (const auto& format : descriptions) {
        DeckLinkAudioDeviceFormat entry;
        entry.format = format;
        if (format->stream) {
            entry.sampleRate = SampleRate{format->stream->sampleRate};
            entry.bitDepth = BitDepth{format->stream->bitsPerChannel,
                                      (format->stream->formatFlags & decklink::audioFormatFlagIsFloat) != 0};
            entry.audioChannels = format->stream->channelsPerFrame;
        }
        if (const auto found = preferredFor.find(format.get()); found != preferredFor.end())
            entry.isPreferredForCodecs = found->second;
        result.push_back(std::move(entry));
    }
    return result;
}

QString DeckLinkModel::deckLinkSummary(const decklink::VideoFormatDescription& format) {
    return QStringLiteral("Name: %1\nMedia subtype: %2\nDimensions: %3x%4")
        .arg(format.formatName.value_or(QStringLiteral("Unknown")), fourCCText(format.mediaSubtype))
        .arg(format.width)
        .arg(format.height);
}

QString DeckLinkModel::deckLinkSummary(const decklink::AudioFormatDescription& format) {
    const double rate = format.stream ? format.stream->sampleRate : 0.0;
    // The shortest text that reads back as the same number; a whole one ends in ".0".
    QString rateText = QString::fromStdString(fmt::format("{}", rate));
    if (!rateText.contains(u'.') && !rateText.contains(u'e') && !rateText.contains(u'n'))
        rateText += QStringLiteral(".0");
    return QStringLiteral("Name: %1\nMedia subtype: %2\nChannels: %3\nSample Rate: %4\nBit Depth: %5")
        .arg(format.formatName.value_or(QStringLiteral("Unknown")), fourCCText(format.mediaSubtype))
        .arg(format.layoutChannelCount.value_or(0))
        .arg(rateText)
        .arg(format.stream ? format.stream->bitsPerChannel : 0u);
}

QString DeckLinkModel::deviceListDescription(bool video, const Device& device) {
    QStringList summaries;
    if (video) {
        const auto formats = device.captureVideoFormatDescriptions();
        if (!formats) return QStringLiteral("No Formats Found");
        for (const auto& format : *formats) {
            if (format) summaries << deckLinkSummary(*format);
        }
    } else {
        const auto formats = device.captureAudioFormatDescriptions();
        if (!formats) return QStringLiteral("No Formats Found");
        for (const auto& format : *formats) {
            if (format) summaries << deckLinkSummary(*format);
        }
    }
    const QString rule = QStringLiteral("__________\n");
    return rule + device.displayName().value_or(QStringLiteral("No Name")) + QStringLiteral(" (") + identifier(device) +
           QStringLiteral(")\n") + rule + summaries.join(QStringLiteral("\n...\n"));
}

DiscoveredVideoDevice DeckLinkModel::discoveredVideo(const DeviceRef& device,
                                                     const std::vector<DeckLinkVideoDeviceFormat>& formats) {
    std::vector<SourceVideoFormat> source;
    for (const auto& format : formats) source.push_back({format.resolution, format.frameRateRanges, format.isPreferred});
    const auto framework = frameworkDevice(device);
    return DiscoveredVideoDevice::fromDeckLink(*framework.deckLink(), source, environment_.resolutionName);
}

std::optional<DiscoveredAudioDevice> DeckLinkModel::makeDiscoveredAudioDevice(const DeviceRef& device) {
    const auto formats = audioDeviceFormats(*device);
    if (formats.empty()) return std::nullopt;
    std::vector<AudioDeviceFormat> listed;
    for (const auto& format : formats) listed.push_back({format.sampleRate, format.bitDepth, format.isPreferredForCodecs});
    const auto names = audioConnectionNames(device->captureAudioConnections().value_or(QStringList{}),
                                            device->captureVideoConnections().value_or(QStringList{}));
    const auto framework = frameworkDevice(device);
    return DiscoveredAudioDevice::fromDeckLink(*framework.deckLink(), std::move(listed), names,
                                               audioConnectionDisplayName(*device));
}

void DeckLinkModel::refreshCaptureDevices(bool force) {
    if (environment_.accessAuthorized && !environment_.accessAuthorized()) return;
    if (!browser_) return;
    const auto connected = browser_->connectedDevices();
    if (!connected) return;
    auto engine = engine_.lock();

    std::vector<DeviceRef> videoCandidates;
    std::vector<DeviceRef> audioCandidates;
    for (const auto& device : *connected) {
        if (!device) continue;
        const auto video = device->captureVideoFormatDescriptions();
        if (video && !video->empty()) videoCandidates.push_back(device);
        const auto audio = device->captureAudioFormatDescriptions();
        if (audio && !audio->empty()) audioCandidates.push_back(device);
    }

    if (force || !sameCandidates(videoCandidates, listedDevices(videoCaptureDevices_))) {
        std::vector<std::string> descriptions;
        for (const auto& device : videoCandidates) descriptions.push_back(deviceListDescription(true, *device).toStdString());
        Log::deckLinkDevicesDiscovered(descriptions, true);
        std::vector<DiscoveredDeckLinkVideoDevice> entries;
        std::vector<DiscoveredVideoDevice> published;
        for (const auto& device : videoCandidates) {
            auto formats = videoDeviceFormats(*device);
            if (formats.empty()) continue;
            published.push_back(discoveredVideo(device, formats));
            entries.push_back({device, std::move(formats)});
        }
        videoCaptureDevices_ = std::move(entries);
        if (engine) {
            engine->updateVideoCaptureDevices(CaptureFramework::blackmagic, std::move(published));
            const auto selected = engine->videoCaptureDevice();
            if (selected && selected->framework == CaptureFramework::blackmagic) {
                const bool present = std::any_of(videoCandidates.begin(), videoCandidates.end(),
                                                 [&](const auto& d) { return identifier(*d) == selected->uniqueId; });
                if (!videoDevice_) {
                    // Not open yet: the engine applies its stored choice again.
                    environment_.postToMain([weak = engine_] {
                        if (const auto e = weak.lock()) e->applyVideoCaptureDevice(true, true);
                    });
                } else if (!present) {
                    engine->markPreviewSourceLost();
                    const bool recording = engine->isRecording();
                    report(CaptureEvent::removed(CaptureEvent::Kind::cameraRemoved, selected->uniqueId, recording));
                    if (recording) {
                        environment_.postToMain([weak = engine_] {
                            const auto e = weak.lock();
                            if (!e) return;
                            if (const auto error = e->stopRecordingAutomatically()) e->reportRecordingStopFailed(*error);
                        });
                    }
                    videoDevice_->stopCapture();
                    videoDevice_->setCaptureVideoDelegate({}, nullptr);
                    videoDevice_.reset();
                }
            }
        }
    }

    if (force || !sameCandidates(audioCandidates, listedDevices(audioCaptureDevices_))) {
        std::vector<std::string> descriptions;
        for (const auto& device : audioCandidates) descriptions.push_back(deviceListDescription(false, *device).toStdString());
        Log::deckLinkDevicesDiscovered(descriptions, false);
        std::vector<DiscoveredDeckLinkAudioDevice> entries;
        std::vector<DiscoveredAudioDevice> published;
        for (const auto& device : audioCandidates) {
            auto formats = audioDeviceFormats(*device);
            if (formats.empty()) continue;
            if (auto discovered = makeDiscoveredAudioDevice(device)) published.push_back(std::move(*discovered));
            entries.push_back({device, std::move(formats)});
        }
        audioCaptureDevices_ = std::move(entries);
        const auto present = [&](const QString& id) {
            return std::any_of(audioCandidates.begin(), audioCandidates.end(),
                               [&](const auto& d) { return identifier(*d) == id; });
        };
        if (engine) {
            engine->updateAudioCaptureDevices(CaptureFramework::blackmagic, std::move(published));
            const auto selected = engine->audioCaptureDevice();
            if (selected && selected->framework == CaptureFramework::blackmagic) {
                if (!audioDevice_) {
                    environment_.postToMain([weak = engine_] {
                        if (const auto e = weak.lock()) e->applyAudioCaptureDevice(true, true);
                    });
                } else if (!present(selected->uniqueId)) {
                    report(CaptureEvent::removed(CaptureEvent::Kind::audioDeviceRemoved, selected->uniqueId,
                                                 engine->isRecording()));
                    audioDevice_->stopCapture();
                    audioDevice_.reset();
                    environment_.postToMain([weak = engine_] {
                        if (const auto e = weak.lock()) {
                            e->resetAudioPreview();
                            e->resetAudioFormatSupport();
                        }
                    });
                }
            }
        }
        for (auto it = timecodeAudioDevices_.begin(); it != timecodeAudioDevices_.end();) {
            const QString id = identifier(*it->first);
            if (present(id)) {
                ++it;
                continue;
            }
            report(CaptureEvent::removed(CaptureEvent::Kind::timecodeAudioDeviceRemoved, id, false));
            it->first->stopCapture();
            it = timecodeAudioDevices_.erase(it);
        }
        publishCaptureSnapshot();
    }
}

// ============================================================================
// Selection
// ============================================================================

std::optional<RecordingFrameworkDevice> DeckLinkModel::discoveredVideoDevice(const VideoCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::blackmagic) return std::nullopt;
    const auto* entry = videoEntry(selection.uniqueId);
    if (!entry) return std::nullopt;
    return const_cast<DeckLinkModel*>(this)->frameworkDevice(entry->device);
}

std::optional<RecordingFrameworkDevice> DeckLinkModel::discoveredAudioDevice(const AudioCaptureDevice& selection) const {
    if (selection.framework != CaptureFramework::blackmagic) return std::nullopt;
    const auto* entry = audioEntry(selection.uniqueId);
    if (!entry) return std::nullopt;
    return const_cast<DeckLinkModel*>(this)->frameworkDevice(entry->device);
}

VideoDimensions DeckLinkModel::resolutionForSelection(const DeviceRef& device, VideoDimensions requested) {
    const auto found = std::find_if(videoCaptureDevices_.begin(), videoCaptureDevices_.end(),
                                    [&](const auto& entry) { return entry.device == device; });
    if (found == videoCaptureDevices_.end() || found->formats.empty()) {
        if (device) report(CaptureEvent::removed(CaptureEvent::Kind::cameraHasNoValidResolutions, identifier(*device), false));
        return {};
    }
    const auto& formats = found->formats;
    const auto has = [&](VideoDimensions size) {
        return std::any_of(formats.begin(), formats.end(), [&](const auto& f) { return f.resolution == size; });
    };
    if (has(requested)) return requested;
    if (has({1280, 720})) return {1280, 720};
    return formats.front().resolution;
}

std::optional<std::pair<DeckLinkVideoDeviceFormat, std::optional<FrameRate>>>
DeckLinkModel::matchingVideoFormat(const std::vector<DeckLinkVideoDeviceFormat>& formats, const VideoFormat& requested) {
    const auto size = requested.resolution;
    if (requested.frameRate && !formats.empty()) {
        const auto& wanted = requested.frameRate->range;
        const auto rangeMatches = [&](const DeckLinkVideoDeviceFormat& format) {
            return std::any_of(format.frameRateRanges.begin(), format.frameRateRanges.end(), [&](const auto& range) {
                return range.minDuration == wanted.minDuration && range.maxDuration == wanted.maxDuration;
            });
        };
        for (const auto& format : formats) {
            if (format.resolution == size && format.isPreferred && rangeMatches(format))
                return std::pair{format, requested.frameRate};
        }
        for (const auto& format : formats) {
            if (format.resolution == size && rangeMatches(format)) return std::pair{format, requested.frameRate};
        }
    }
    for (const auto& format : formats) {
        if (format.resolution == size && format.isPreferred) return std::pair{format, std::optional<FrameRate>{}};
    }
    return std::nullopt;
}

namespace {

// The frame rate a chosen format runs at: the requested one, else its preferred range.
std::optional<FrameRate> formatRate(const DeckLinkVideoDeviceFormat& format, const std::optional<FrameRate>& requested) {
    if (requested) return requested;
    for (const auto& range : format.frameRateRanges) {
        if (range.isPreferred.value_or(false)) return FrameRate{range, range.minDuration, range.maxDuration};
    }
    return std::nullopt;
}

} // namespace

CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
DeckLinkModel::updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format, bool force) {
    return updateVideoDevice(device, format, std::nullopt, force);
}

CaptureResult<CaptureVideoDeviceUpdate, CaptureDeviceError>
DeckLinkModel::updateVideoDevice(const RecordingFrameworkDevice& device, const VideoFormat& format,
                                 const std::optional<QString>& connection, bool force) {
    const auto* info = device.deckLink();
    if (!info) return CaptureDeviceError::invalidFramework;
    const QString id = QString::number(info->persistantID);
    const QString name = info->displayName.value_or(id);
    const auto* entry = videoEntry(id);
    if (!force && videoDevice_ && entry && videoDevice_ == entry->device) return CaptureDeviceError::deviceAlreadySelected;
    if (!entry) {
        report(CaptureEvent::device(CaptureEvent::Kind::cameraSwitchFailed, name, id));
        return CaptureDeviceError::failedToChangeDevice;
    }
    const DeviceRef card = entry->device;
    const auto formats = entry->formats;
    VideoDimensions size = format.resolution;
    if (size.width == 0 && size.height == 0) size = {1280, 720};
    size = resolutionForSelection(card, size);

    const auto fail = [&] {
        report(CaptureEvent::device(CaptureEvent::Kind::cameraSwitchFailed, name, id));
        return CaptureDeviceError::failedToChangeDevice;
    };
    // The previous card stops delivering to this source, so that two cards'
    // frames never mix in one recording.
    if (videoDevice_) {
        videoDevice_->stopCapture();
        videoDevice_->setCaptureVideoDelegate({}, nullptr);
        videoDevice_.reset();
    }
    std::optional<VideoFormat> applied;
    QString error;
    if (const auto match = matchingVideoFormat(formats, VideoFormat{size, format.frameRate})) {
        if (card->captureActiveVideoFormatDescription() != match->first.format &&
            !card->setCaptureActiveVideoFormatDescription(match->first.format, &error))
            return fail();
        applied = VideoFormat{size, formatRate(match->first, match->second)};
    }
    if (connection && !card->setCaptureActiveVideoConnection(*connection, &error)) return fail();
    card->setCaptureVideoDelegate(std::static_pointer_cast<decklink::VideoDelegate>(shared_from_this()),
                                  environment_.captureQueue);
    if (!card->startCapture(&error)) return fail();
    videoDevice_ = card;
    if (audioDevice_ && audioDevice_ != card && !audioDevice_->startCapture(&error)) return fail();
    for (const auto& [timecodeCard, readers] : timecodeAudioDevices_) {
        if (timecodeCard != card && !timecodeCard->startCapture(&error)) return fail();
    }
    report(CaptureEvent::device(CaptureEvent::Kind::cameraSwitched, name, id));
    return CaptureVideoDeviceUpdate{frameworkDevice(card), applied, card->captureActiveVideoConnection()};
}

CaptureResult<CaptureAudioDeviceUpdate, CaptureDeviceError>
DeckLinkModel::updateAudioDevice(const RecordingFrameworkDevice& device, const AudioDeviceRequest& request, bool force) {
    const auto* info = device.deckLink();
    if (!info) return CaptureDeviceError::invalidFramework;
    const QString id = QString::number(info->persistantID);
    const QString name = info->displayName.value_or(id);
    const auto* entry = audioEntry(id);
    if (!force && audioDevice_ && entry && audioDevice_ == entry->device) return CaptureDeviceError::deviceAlreadySelected;
    if (!entry) {
        report(CaptureEvent::device(CaptureEvent::Kind::audioDeviceSwitchFailed, name, id));
        return CaptureDeviceError::failedToChangeDevice;
    }
    const DeviceRef card = entry->device;
    const auto formats = entry->formats;
    const int channels = captureChannelCount(request.options, *card);
    const auto fail = [&] {
        publishCaptureSnapshot();
        report(CaptureEvent::device(CaptureEvent::Kind::audioDeviceSwitchFailed, name, id));
        return CaptureDeviceError::failedToChangeDevice;
    };
    if (audioDevice_) {
        audioDevice_->stopCapture();
        audioDevice_.reset();
    }
    QString error;
    std::optional<AudioFormat> chosen;
    const SampleRate rate = request.format ? request.format->sampleRate : SampleRate{};
    const auto depth = request.format ? std::optional<BitDepth>(request.format->bitDepth) : std::nullopt;
    if (const auto target = matchingAudioFormat(formats, rate, depth, channels, request.codec)) {
        if (card != videoDevice_) {
            const auto video = card->captureVideoFormatDescriptions();
            if (!video || video->empty() || !card->setCaptureActiveVideoFormatDescription(video->front(), &error))
                return fail();
        }
        if (card->captureActiveAudioFormatDescription() != target->format &&
            !card->setCaptureActiveAudioFormatDescription(target->format, &error))
            return fail();
        chosen = AudioFormat{target->sampleRate, target->bitDepth};
    }
    if (request.options) {
        const auto [audioConnection, videoConnection] = audioConnectionName(request.options->connection);
        if (!audioConnection.isEmpty() && !card->setCaptureActiveAudioConnection(audioConnection, &error)) return fail();
    }
    card->setCaptureAudioDelegate(std::static_pointer_cast<decklink::AudioDelegate>(shared_from_this()),
                                  environment_.captureQueue);
    if (!card->startCapture(&error)) return fail();
    audioDevice_ = card;
    publishCaptureSnapshot();
    if (videoDevice_ && videoDevice_ != card && !videoDevice_->startCapture(&error)) return fail();
    for (const auto& [timecodeCard, readers] : timecodeAudioDevices_) {
        if (timecodeCard != card && !timecodeCard->startCapture(&error)) return fail();
    }
    const auto [connectionName, channelCount] = activeAudioConnectionChannels(card.get());
    report(CaptureEvent::device(CaptureEvent::Kind::audioDeviceSwitched, name, id));
    return CaptureAudioDeviceUpdate{frameworkDevice(card), chosen, AudioCaptureDeviceOptions{connectionName, channelCount}};
}

void DeckLinkModel::configureVideoCapture() {
    if (!videoDevice_) return;
    QString error;
    videoDevice_->setCaptureVideoDelegate(std::static_pointer_cast<decklink::VideoDelegate>(shared_from_this()),
                                          environment_.captureQueue);
    videoDevice_->startCapture(&error);
}

bool DeckLinkModel::startDeviceAudio(const DeviceRef& device) {
    QString error;
    device->setCaptureAudioDelegate(std::static_pointer_cast<decklink::AudioDelegate>(shared_from_this()),
                                    environment_.captureQueue);
    return device->startCapture(&error);
}

void DeckLinkModel::startAudioCapture() {
    if (audioDevice_) startDeviceAudio(audioDevice_);
    for (const auto& [card, readers] : timecodeAudioDevices_) startDeviceAudio(card);
}

void DeckLinkModel::stopAudioCapture() {
    if (audioDevice_) {
        audioDevice_->stopCapture();
        audioDevice_->setCaptureAudioDelegate({}, nullptr);
    }
    for (const auto& [card, readers] : timecodeAudioDevices_) {
        card->stopCapture();
        card->setCaptureAudioDelegate({}, nullptr);
    }
}

void DeckLinkModel::deselectVideoDevice() {
    if (!videoDevice_) return;
    if (videoDevice_ != audioDevice_ && !timecodeAudioDevices_.count(videoDevice_)) videoDevice_->stopCapture();
    videoDevice_->setCaptureVideoDelegate({}, nullptr);
    videoDevice_.reset();
}

void DeckLinkModel::deselectAudioDevice() {
    if (!audioDevice_) return;
    if (!timecodeAudioDevices_.count(audioDevice_)) {
        audioDevice_->setCaptureAudioDelegate({}, nullptr);
        if (audioDevice_ != videoDevice_) audioDevice_->stopCapture();
    }
    audioDevice_.reset();
    publishCaptureSnapshot();
}

// ============================================================================
// Timecode audio inputs
// ============================================================================

DeviceRef DeckLinkModel::observedCard(const AudioCaptureProcessor* reader) const {
    for (const auto& [card, readers] : timecodeAudioDevices_) {
        if (std::any_of(readers.begin(), readers.end(), [&](const auto& r) { return r.get() == reader; })) return card;
    }
    return nullptr;
}

CaptureResult<DeckLinkTimecodeObservation, CaptureDeviceError>
DeckLinkModel::observeDeckLinkTimecodeAudio(const RecordingFrameworkDevice& device,
                                            const std::shared_ptr<AudioCaptureProcessor>& reader,
                                            const std::optional<AudioCaptureDeviceOptions>& options) {
    const auto* info = device.deckLink();
    if (!info) return CaptureDeviceError::invalidFramework;
    if (!reader) return CaptureDeviceError::failedToChangeDevice;
    const QString id = QString::number(info->persistantID);
    const auto observation = [](const DeviceRef& card) -> CaptureResult<DeckLinkTimecodeObservation, CaptureDeviceError> {
        const auto [connection, channels] = activeAudioConnectionChannels(card.get());
        return DeckLinkTimecodeObservation{identifier(*card), connection, channels};
    };
    const auto listed = std::find_if(timecodeAudioDevices_.begin(), timecodeAudioDevices_.end(),
                                     [&](const auto& entry) { return identifier(*entry.first) == id; });
    if (listed != timecodeAudioDevices_.end()) {
        const DeviceRef card = listed->first;
        const auto& readers = listed->second;
        if (std::find(readers.begin(), readers.end(), reader) != readers.end()) return observation(card);
        stopObservingDeckLink(reader.get());
        timecodeAudioDevices_[card].push_back(reader);
        publishCaptureSnapshot();
        return observation(card);
    }
    stopObservingDeckLink(reader.get());
    if (const auto error = startDeckLinkTimecodeCapture(*info, reader, options)) return *error;
    return observation(observedCard(reader.get()));
}

std::optional<CaptureDeviceError>
DeckLinkModel::startDeckLinkTimecodeCapture(const DeckLinkDeviceInfo& info,
                                            const std::shared_ptr<AudioCaptureProcessor>& reader,
                                            const std::optional<AudioCaptureDeviceOptions>& options) {
    const QString id = QString::number(info.persistantID);
    const auto readAlone = [&](const DeviceRef& card) {
        timecodeAudioDevices_[card] = AudioCaptureProcessors{reader};
        publishCaptureSnapshot();
        return std::nullopt;
    };
    // The recording's own audio card already captures sound: nothing on it changes.
    if (audioDevice_ && identifier(*audioDevice_) == id) return readAlone(audioDevice_);
    const auto* entry = audioEntry(id);
    if (!entry) return CaptureDeviceError::failedToChangeDevice;
    const DeviceRef card = entry->device;
    const int channels = captureChannelCount(options, *card);
    card->stopCapture();
    QString error;
    // A refused card goes back to what the recording needs of it: the
    // picture of the video card keeps coming, any other card stays stopped.
    const auto fail = [&]() -> std::optional<CaptureDeviceError> {
        if (card == videoDevice_) {
            card->startCapture(&error);
        } else {
            card->stopCapture();
        }
        return CaptureDeviceError::failedToChangeDevice;
    };
    const auto target = matchingAudioFormat(entry->formats, SampleRate{}, std::nullopt, channels, std::nullopt);
    if (!target) return fail();
    if (card != videoDevice_) {
        const auto video = card->captureVideoFormatDescriptions();
        if (!video || video->empty()) {
            report(CaptureEvent::device(CaptureEvent::Kind::audioDeviceSwitchFailed, info.displayName.value_or(id), id));
            return fail();
        }
        if (!card->setCaptureActiveVideoFormatDescription(video->front(), &error)) return fail();
    }
    if (card->captureActiveAudioFormatDescription() != target->format &&
        !card->setCaptureActiveAudioFormatDescription(target->format, &error))
        return fail();
    if (options && !options->connection.isEmpty()) {
        const auto [audioConnection, videoConnection] = audioConnectionName(options->connection);
        if (!card->setCaptureActiveAudioConnection(audioConnection, &error)) return fail();
    }
    if (!startDeviceAudio(card)) return fail();
    if (videoDevice_ && videoDevice_ != card && !videoDevice_->startCapture(&error)) return fail();
    if (audioDevice_ && audioDevice_ != card && !audioDevice_->startCapture(&error)) return fail();
    return readAlone(card);
}

void DeckLinkModel::stopObservingDeckLink(const AudioCaptureProcessor* reader) {
    const DeviceRef card = observedCard(reader);
    if (!card) return;
    auto& readers = timecodeAudioDevices_[card];
    if (readers.size() > 1) {
        std::erase_if(readers, [&](const auto& r) { return r.get() == reader; });
        publishCaptureSnapshot();
        return;
    }
    timecodeAudioDevices_.erase(card);
    if (card != audioDevice_) {
        card->setCaptureAudioDelegate({}, nullptr);
        if (card != videoDevice_) card->stopCapture();
    }
    publishCaptureSnapshot();
}

bool DeckLinkModel::isObservingDeckLink(const AudioCaptureProcessor* reader) const {
    const DeviceRef card = observedCard(reader);
    return card && card->captureActive();
}

std::optional<QString> DeckLinkModel::observedDeckLinkDeviceId(const AudioCaptureProcessor* reader) const {
    const DeviceRef card = observedCard(reader);
    if (!card) return std::nullopt;
    return identifier(*card);
}

// ============================================================================
// Formats and channels
// ============================================================================

std::optional<DeckLinkAudioDeviceFormat>
DeckLinkModel::matchingAudioFormat(const std::vector<DeckLinkAudioDeviceFormat>& formats, SampleRate sampleRate,
                                   const std::optional<BitDepth>& bitDepth, std::int64_t channels,
                                   std::optional<RecordingAudioCodec> codec) {
    // A count outside the card's unsigned range names no format.
    if (channels < 0 || channels > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    const auto count = static_cast<std::uint32_t>(channels);
    const auto first = [&](auto&& matches) -> std::optional<DeckLinkAudioDeviceFormat> {
        const auto found = std::find_if(formats.begin(), formats.end(), matches);
        if (found == formats.end()) return std::nullopt;
        return *found;
    };
    if (bitDepth) {
        if (auto found = first([&](const auto& f) {
                return f.sampleRate == sampleRate && f.bitDepth == *bitDepth && f.audioChannels == count;
            }))
            return found;
        if (auto found = first([&](const auto& f) { return f.sampleRate == sampleRate && f.audioChannels == count; }))
            return found;
    }
    if (codec) {
        if (auto found = first([&](const auto& f) { return f.isPreferredForCodecs.count(*codec) && f.audioChannels == count; }))
            return found;
    }
    return first([&](const auto& f) { return f.audioChannels == count; });
}

CaptureResult<CaptureVideoFormatUpdate, VideoCaptureDeviceFormatError>
DeckLinkModel::applyVideoFormat(const VideoFormat& format) {
    using Code = VideoCaptureDeviceFormatError::Code;
    const DeviceRef card = videoDevice_;
    if (!card) return VideoCaptureDeviceFormatError{Code::noDeviceSelected, {}};
    const VideoDimensions size = resolutionForSelection(card, format.resolution);
    const auto* entry = videoEntry(identifier(*card));
    if (!entry) return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    const auto match = matchingVideoFormat(entry->formats, VideoFormat{size, format.frameRate});
    if (!match) return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    card->stopCapture();
    videoDevice_.reset();
    QString error;
    const auto rate = formatRate(match->first, match->second);
    const bool changed = card->captureActiveVideoFormatDescription() != match->first.format;
    if (changed && !card->setCaptureActiveVideoFormatDescription(match->first.format, &error)) {
        // The card keeps its previous format: capture goes on with it.
        restartVideo(card);
        return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    }
    if (!restartVideo(card)) return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    const VideoFormat result{size, rate};
    if (!changed) return VideoCaptureDeviceFormatError{Code::formatAlreadySelected, result};
    if (card->captureActiveVideoFormatDescription() != match->first.format)
        return VideoCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    return CaptureVideoFormatUpdate{frameworkDevice(card), size, rate};
}

bool DeckLinkModel::restartVideo(const DeviceRef& card) {
    QString error;
    card->setCaptureVideoDelegate(std::static_pointer_cast<decklink::VideoDelegate>(shared_from_this()),
                                  environment_.captureQueue);
    if (!card->startCapture(&error)) return false;
    videoDevice_ = card;
    return true;
}

bool DeckLinkModel::restartAudio(const DeviceRef& card, bool asAudioDevice) {
    const bool started = startDeviceAudio(card);
    if (started && asAudioDevice) audioDevice_ = card;
    publishCaptureSnapshot();
    return started;
}

CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
DeckLinkModel::applyAudioFormat(const std::optional<AudioFormat>& format, const QString& connection,
                                int channelsPerFrame, std::optional<double> fallbackSampleRate,
                                RecordingAudioCodec codec) {
    const SampleRate rate = format ? format->sampleRate : SampleRate{fallbackSampleRate.value_or(0)};
    return applyAudioFormat(rate, format ? std::optional<BitDepth>(format->bitDepth) : std::nullopt,
                            AudioCaptureDeviceOptions{connection, channelsPerFrame}, codec);
}

CaptureResult<CaptureAudioFormatUpdate, AudioCaptureDeviceFormatError>
DeckLinkModel::applyAudioFormat(SampleRate sampleRate, const std::optional<BitDepth>& bitDepth,
                                const std::optional<AudioCaptureDeviceOptions>& options,
                                std::optional<RecordingAudioCodec> codec) {
    using Code = AudioCaptureDeviceFormatError::Code;
    const DeviceRef card = audioDevice_;
    if (!card) return AudioCaptureDeviceFormatError{Code::noDeviceSelected, {}};
    const auto* entry = audioEntry(identifier(*card));
    if (!entry) return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    const auto target = matchingAudioFormat(entry->formats, sampleRate, bitDepth, captureChannelCount(options, *card), codec);
    if (!target) return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    card->stopCapture();
    audioDevice_.reset();
    QString error;
    const bool changed = card->captureActiveAudioFormatDescription() != target->format;
    if (changed && !card->setCaptureActiveAudioFormatDescription(target->format, &error)) {
        restartAudio(card, true);
        return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    }
    if (!restartAudio(card, true)) return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    const AudioFormat result{target->sampleRate, target->bitDepth};
    if (!changed) return AudioCaptureDeviceFormatError{Code::formatAlreadySelected, result};
    if (card->captureActiveAudioFormatDescription() != target->format)
        return AudioCaptureDeviceFormatError{Code::failedToChangeFormat, {}};
    return CaptureAudioFormatUpdate{frameworkDevice(card), result};
}

namespace {

// The rate and depth of the card's active audio format, when it has one.
std::optional<std::pair<SampleRate, BitDepth>> activeRateAndDepth(const Device& card) {
    const auto active = card.captureActiveAudioFormatDescription();
    if (!active || !active->stream) return std::nullopt;
    return std::pair{SampleRate{active->stream->sampleRate},
                     BitDepth{active->stream->bitsPerChannel,
                              (active->stream->formatFlags & decklink::audioFormatFlagIsFloat) != 0}};
}

} // namespace

CaptureResult<AudioChannelsChange, CaptureDeviceChannelsError>
DeckLinkModel::applyAudioChannels(int channels, const RecordingFrameworkDevice& device) {
    using Error = CaptureDeviceChannelsError;
    if (!device.deckLink()) return Error::invalidFramework;
    const DeviceRef card = audioDevice_;
    const auto* entry = card ? audioEntry(identifier(*card)) : nullptr;
    if (!entry) return Error::failedToChangeChannels;
    const auto active = activeRateAndDepth(*card);
    if (!active) return Error::failedToChangeChannels;
    const auto target = matchingAudioFormat(entry->formats, active->first, active->second, channels, std::nullopt);
    if (!target) return Error::failedToChangeChannels;
    card->stopCapture();
    audioDevice_.reset();
    QString error;
    const bool changed = card->captureActiveAudioFormatDescription() != target->format;
    if (changed && !card->setCaptureActiveAudioFormatDescription(target->format, &error)) {
        restartAudio(card, true);
        return Error::failedToChangeChannels;
    }
    if (!restartAudio(card, true)) return Error::failedToChangeChannels;
    if (!changed) return Error::channelsAlreadySelected;
    if (card->captureActiveAudioFormatDescription() != target->format) return Error::failedToChangeChannels;
    const auto [name, count] = activeAudioConnectionChannels(card.get());
    return AudioChannelsChange{frameworkDevice(card), AudioConnectionState{name, count}, timecodeState(card, name, count)};
}

CaptureResult<AudioChannelsChange, CaptureDeviceChannelsError>
DeckLinkModel::applyTimecodeAudioChannels(int channels, const RecordingFrameworkDevice& device) {
    using Error = CaptureDeviceChannelsError;
    if (!device.deckLink()) return Error::invalidFramework;
    const DeviceRef card = resolve(device);
    if (!card || !timecodeAudioDevices_.count(card)) return Error::noDeviceSelected;
    const auto* entry = audioEntry(identifier(*card));
    if (!entry) return Error::failedToChangeChannels;
    const auto active = activeRateAndDepth(*card);
    if (!active) return Error::failedToChangeChannels;
    const auto target = matchingAudioFormat(entry->formats, active->first, active->second, channels, std::nullopt);
    if (!target) return Error::failedToChangeChannels;
    card->stopCapture();
    QString error;
    const bool changed = card->captureActiveAudioFormatDescription() != target->format;
    const bool set = !changed || card->setCaptureActiveAudioFormatDescription(target->format, &error);
    if (!restartAudio(card, false) || !set) return Error::failedToChangeChannels;
    if (!changed) return Error::channelsAlreadySelected;
    if (card->captureActiveAudioFormatDescription() != target->format) return Error::failedToChangeChannels;
    const auto [name, count] = activeAudioConnectionChannels(card.get());
    std::optional<AudioConnectionState> audio;
    if (audioDevice_ == card) audio = AudioConnectionState{name, count};
    return AudioChannelsChange{frameworkDevice(card), audio,
                               timecodeState(card, name, count).value_or(TimecodeConnectionState{{}, name, count})};
}

namespace {

std::optional<AudioConnectionState> timecodeOptions(const std::optional<TimecodeConnectionState>& timecode) {
    if (!timecode) return std::nullopt;
    return AudioConnectionState{timecode->connection, timecode->channelsPerFrame};
}

} // namespace

CaptureResult<CaptureAudioChannelsUpdate, CaptureDeviceChannelsError>
DeckLinkModel::updateAudioChannels(const AudioCaptureDeviceOptions& options, bool) {
    if (!audioDevice_) return CaptureDeviceChannelsError::noDeviceSelected;
    const int channels = captureChannelCount(options, *audioDevice_);
    const auto result = applyAudioChannels(channels, frameworkDevice(audioDevice_));
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) return *error;
    const auto& change = std::get<AudioChannelsChange>(result);
    audioOptions_ = AudioCaptureDeviceOptions{options.connection, channels};
    return CaptureAudioChannelsUpdate{change.device, change.audio.value_or(AudioConnectionState{options.connection, channels}),
                                      timecodeOptions(change.timecode)};
}

CaptureResult<CaptureTimecodeChannelsUpdate, CaptureDeviceChannelsError>
DeckLinkModel::updateTimecodeAudioChannels(const RecordingFrameworkDevice& device, int channels) {
    const auto result = applyTimecodeAudioChannels(channels, device);
    if (const auto* error = std::get_if<CaptureDeviceChannelsError>(&result)) return *error;
    const auto& change = std::get<AudioChannelsChange>(result);
    // The change always names the card's timecode input.
    return CaptureTimecodeChannelsUpdate{timecodeOptions(change.timecode).value_or(AudioConnectionState{}), change.audio};
}

// ============================================================================
// Connections
// ============================================================================

const QString& DeckLinkModel::embeddedAudioSuffix() {
    static const QString suffix = QStringLiteral(" (") + decklink::audioConnectionEmbedded + QStringLiteral(")");
    return suffix;
}

std::optional<QString> DeckLinkModel::audioConnectionDisplayName(const Device& device) {
    const auto audio = device.captureActiveAudioConnection();
    if (!audio) return std::nullopt;
    if (*audio != decklink::audioConnectionEmbedded) return audio;
    return device.captureActiveVideoConnection().value_or(localized("CAPTURE_FRAMEWORK_BLACKMAGIC_CONNECTION_UNKNOWN_PLACEHOLDER")) +
           embeddedAudioSuffix();
}

std::pair<QString, std::optional<QString>> DeckLinkModel::audioConnectionName(const QString& displayName) {
    if (!displayName.contains(embeddedAudioSuffix())) return {displayName, std::nullopt};
    QString video = displayName;
    video.remove(embeddedAudioSuffix());
    return {decklink::audioConnectionEmbedded, video};
}

QStringList DeckLinkModel::audioConnectionNames(const QStringList& audioConnections, const QStringList& videoConnections) {
    if (!audioConnections.contains(decklink::audioConnectionEmbedded)) return audioConnections;
    QStringList names;
    for (const auto& connection : audioConnections) {
        if (connection != decklink::audioConnectionEmbedded) names << connection;
    }
    for (const auto& video : videoConnections) {
        const bool embeds = video == decklink::videoConnectionSDI || video == decklink::videoConnectionHDMI;
        names << (embeds ? video + embeddedAudioSuffix() : video);
    }
    return names;
}

std::pair<QString, int> DeckLinkModel::activeAudioConnectionChannels(const Device* device) {
    if (!device) return {QString(), 0};
    int channels = 0;
    const auto active = device->captureActiveAudioFormatDescription();
    if (active && active->stream) channels = static_cast<int>(active->stream->channelsPerFrame);
    else channels = largestChannelCount(*device);
    return {audioConnectionDisplayName(*device).value_or(QString()), channels};
}

int DeckLinkModel::captureChannelCount(const std::optional<AudioCaptureDeviceOptions>& options, const Device& device) {
    if (options && options->channelsPerFrame > 0) return options->channelsPerFrame;
    return largestChannelCount(device);
}

std::optional<TimecodeConnectionState> DeckLinkModel::timecodeState(const DeviceRef& device, const QString& name,
                                                                    int channels) const {
    const auto found = timecodeAudioDevices_.find(device);
    if (found == timecodeAudioDevices_.end()) return std::nullopt;
    return TimecodeConnectionState{found->second, name, channels};
}

CaptureResult<VideoConnectionChange, CaptureDeviceConnectionError>
DeckLinkModel::selectVideoConnection(const QString& connection) {
    using Error = CaptureDeviceConnectionError;
    const DeviceRef card = videoDevice_;
    if (!card || card->captureActiveVideoConnection() == connection) return Error::noDeviceSelected;
    QString error;
    const auto failed = [&] {
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::cameraConnectionSwitchFailed;
        event.connection = connection;
        report(event);
        return Error::failedToChangeConnection;
    };
    if (!card->setCaptureActiveVideoConnection(connection, &error)) return failed();
    const auto readBack = card->captureActiveVideoConnection();
    if (!readBack || *readBack != connection) return failed();
    const QString active = readBack.value_or(QString());
    const auto [name, channels] = activeAudioConnectionChannels(card.get());
    if (const auto engine = engine_.lock()) {
        engine->setActiveAudioCaptureDevice(
            AudioCaptureDevice{CaptureFramework::blackmagic, identifier(*card), true, {name, channels}});
    }
    std::optional<AudioConnectionState> audio;
    if (audioDevice_ == card) audio = AudioConnectionState{name, channels};
    CaptureEvent event;
    event.kind = CaptureEvent::Kind::cameraConnectionSwitched;
    event.connection = connection;
    report(event);
    return VideoConnectionChange{frameworkDevice(card), active, audio, timecodeState(card, name, channels)};
}

namespace {

// Sets a display name's audio connection and, for embedded audio, its video
// connection, and reads both back. False when the card refused or shows another.
bool setAudioConnection(Device& card, const QString& audio, const std::optional<QString>& video) {
    QString error;
    if (!card.setCaptureActiveAudioConnection(audio, &error)) return false;
    if (video && !card.setCaptureActiveVideoConnection(*video, &error)) return false;
    const auto audioBack = card.captureActiveAudioConnection();
    if (!audioBack || *audioBack != audio) return false;
    if (video) {
        const auto videoBack = card.captureActiveVideoConnection();
        if (!videoBack || *videoBack != *video) return false;
    }
    return true;
}

} // namespace

CaptureResult<AudioConnectionChange, CaptureDeviceConnectionError>
DeckLinkModel::selectAudioConnection(const QString& connection) {
    using Error = CaptureDeviceConnectionError;
    const DeviceRef card = audioDevice_;
    if (!card || card->captureActiveAudioConnection() == connection) return Error::noDeviceSelected;
    const auto [audio, video] = audioConnectionName(connection);
    if (card->captureActiveAudioConnection() == audio &&
        (!video ? true : card->captureActiveVideoConnection() == video))
        return Error::noDeviceSelected;
    if (!setAudioConnection(*card, audio, video)) {
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::audioConnectionSwitchFailed;
        event.connection = connection;
        report(event);
        return Error::failedToChangeConnection;
    }
    const auto [name, channels] = activeAudioConnectionChannels(card.get());
    const QString activeVideo = card->captureActiveVideoConnection().value_or(QString());
    if (const auto engine = engine_.lock()) {
        engine->setActiveVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::blackmagic, identifier(*card), true, {activeVideo}});
    }
    std::optional<QString> videoConnection;
    if (videoDevice_ == card) videoConnection = activeVideo;
    CaptureEvent event;
    event.kind = CaptureEvent::Kind::audioConnectionSwitched;
    event.connection = connection;
    report(event);
    return AudioConnectionChange{frameworkDevice(card), AudioConnectionState{name, channels}, videoConnection,
                                 timecodeState(card, name, channels)};
}

CaptureResult<AudioConnectionChange, CaptureDeviceConnectionError>
DeckLinkModel::applyAudioConnection(const QString& connection, const RecordingFrameworkDevice& device) {
    using Error = CaptureDeviceConnectionError;
    if (!device.deckLink()) return Error::invalidFramework;
    const DeviceRef card = resolve(device);
    if (!card || !timecodeAudioDevices_.count(card) || card->captureActiveAudioConnection() == connection)
        return Error::noDeviceSelected;
    const auto [audio, video] = audioConnectionName(connection);
    if (card->captureActiveAudioConnection() == audio && (!video ? true : card->captureActiveVideoConnection() == video))
        return Error::noDeviceSelected;
    if (!setAudioConnection(*card, audio, video)) {
        CaptureEvent event;
        event.kind = CaptureEvent::Kind::timecodeAudioConnectionSwitchFailed;
        event.connection = connection;
        report(event);
        return Error::failedToChangeConnection;
    }
    const auto [name, channels] = activeAudioConnectionChannels(card.get());
    const QString activeVideo = card->captureActiveVideoConnection().value_or(QString());
    if (const auto engine = engine_.lock()) {
        engine->setActiveVideoCaptureDevice(VideoCaptureDevice{CaptureFramework::blackmagic, identifier(*card), true, {activeVideo}});
    }
    std::optional<QString> videoConnection;
    if (videoDevice_ == card) videoConnection = activeVideo;
    std::optional<AudioConnectionState> audioState;
    if (audioDevice_ == card) audioState = AudioConnectionState{name, channels};
    CaptureEvent event;
    event.kind = CaptureEvent::Kind::timecodeAudioConnectionSwitched;
    event.connection = connection;
    report(event);
    return AudioConnectionChange{frameworkDevice(card), audioState, videoConnection,
                                 timecodeState(card, name, channels).value_or(TimecodeConnectionState{{}, name, channels})};
}

CaptureResult<CaptureVideoConnectionUpdate, CaptureDeviceConnectionError>
DeckLinkModel::updateVideoConnection(const QString& connection) {
    const auto result = selectVideoConnection(connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) return *error;
    const auto& change = std::get<VideoConnectionChange>(result);
    return CaptureVideoConnectionUpdate{change.device, change.connection, change.audio, timecodeOptions(change.timecode)};
}

CaptureResult<CaptureAudioConnectionUpdate, CaptureDeviceConnectionError>
DeckLinkModel::updateAudioConnection(const QString& connection) {
    const auto result = selectAudioConnection(connection);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) return *error;
    if (audioOptions_) audioOptions_->connection = connection;
    const auto& change = std::get<AudioConnectionChange>(result);
    return CaptureAudioConnectionUpdate{change.device, change.audio, change.videoConnection,
                                        timecodeOptions(change.timecode)};
}

CaptureResult<CaptureTimecodeConnectionUpdate, CaptureDeviceConnectionError>
DeckLinkModel::updateTimecodeAudioConnection(const RecordingFrameworkDevice& device, const QString& connection) {
    const auto result = applyAudioConnection(connection, device);
    if (const auto* error = std::get_if<CaptureDeviceConnectionError>(&result)) return *error;
    const auto& change = std::get<AudioConnectionChange>(result);
    return CaptureTimecodeConnectionUpdate{timecodeOptions(change.timecode).value_or(AudioConnectionState{}),
                                           change.audio, change.videoConnection};
}

// ============================================================================
// Capture callbacks (capture queue)
// ============================================================================

void DeckLinkModel::permitPassingFrames() {
    if (!environment_.captureQueue) return;
    environment_.captureQueue->async([self = shared_from_this()] { self->permitPassingFrames_ = true; });
}

VideoSampleBufferRef DeckLinkModel::makeVideoSampleBuffer(const decklink::VideoFrame& frame) {
    const VideoDimensions size{frame.width, frame.height};
    if (!frame.data || frame.timeScale <= 0) return nullptr;
    // A row must hold the picture's width, or rows would read into one another.
    if (frame.rowBytes < std::int64_t(size.width) * 2) return nullptr;
    if (!pool_ || !(poolSize_ == size)) {
        poolSize_ = size;
        auto made = PixelBufferPool::make(size.width, size.height, PixelFormat::uyvy422, poolBufferCount);
        auto* pool = std::get_if<std::shared_ptr<PixelBufferPool>>(&made);
        pool_ = pool ? *pool : nullptr;
    }
    if (!pool_) return nullptr;
    auto made = pool_->makeBuffer(poolBufferCount);
    auto* buffer = std::get_if<PixelBufferRef>(&made);
    if (!buffer) return nullptr;
    const PixelBuffer::Plane& plane = (*buffer)->plane(0);
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(frame.rowBytes, plane.rowBytes));
    for (std::int64_t row = 0; row < plane.rows; ++row)
        std::memcpy(plane.data + row * plane.stride, frame.data + row * frame.rowBytes, count);
    auto sample = std::make_shared<VideoSampleBuffer>();
    sample->pixelBuffer = *buffer;
    sample->presentationTimeStamp = MediaTime{frame.timeValue, frame.timeScale};
    sample->duration = MediaTime{frame.durationValue, frame.timeScale};
    return sample;
}

AudioSampleBufferRef DeckLinkModel::makeAudioSampleBuffer(const decklink::AudioPacket& packet) {
    if (!packet.samples || packet.channels == 0 || packet.frameCount <= 0 || packet.sampleRate <= 0 ||
        packet.timeScale <= 0)
        return nullptr;
    AudioStreamBasicDescription format;
    format.sampleRate = packet.sampleRate;
    format.formatID = AudioStreamBasicDescription::linearPCM;
    format.formatFlags = AudioStreamBasicDescription::isSignedInteger | AudioStreamBasicDescription::isPacked;
    format.bytesPerFrame = 4 * packet.channels;
    format.bytesPerPacket = format.bytesPerFrame;
    format.framesPerPacket = 1;
    format.channelsPerFrame = packet.channels;
    format.bitsPerChannel = 32;
    auto buffer = std::make_shared<AudioSampleBuffer>();
    buffer->format = format;
    buffer->sampleCount = packet.frameCount;
    const auto* bytes = reinterpret_cast<const std::byte*>(packet.samples);
    buffer->buffers.emplace_back(bytes, bytes + packet.frameCount * format.bytesPerFrame);
    buffer->channelsPerBuffer.push_back(packet.channels);
    buffer->timing.push_back(
        {MediaTime{1, static_cast<std::int32_t>(packet.sampleRate)}, MediaTime{packet.timeValue, packet.timeScale}, MediaTime{}});
    buffer->formatName = QStringLiteral("%1 Hz, 32-bit, %2 channels").arg(packet.sampleRate).arg(packet.channels).toStdString();
    if (const auto& t = packet.timecode) buffer->timecode = SampleTimecode{t->hours, t->minutes, t->seconds, t->frames, t->dropFrame};
    return buffer;
}

void DeckLinkModel::didCaptureVideo(Device& device, const decklink::VideoFrame& frame) {
    if (!device.captureActive() || !permitPassingFrames_) return;
    const auto engine = engine_.lock();
    if (!engine) return;
    if (auto buffer = makeVideoSampleBuffer(frame)) engine->processVideoSampleBuffer(buffer);
}

void DeckLinkModel::didCaptureAudio(Device& device, const decklink::AudioPacket& packet) {
    if (!device.captureActive() || !permitPassingFrames_) return;
    bool isAudioDevice = false;
    AudioCaptureProcessors readers;
    {
        const std::lock_guard lock(snapshotMutex_);
        isAudioDevice = snapshot_.audioDevice == &device;
        if (const auto found = snapshot_.timecode.find(&device); found != snapshot_.timecode.end()) readers = found->second;
    }
    if (!isAudioDevice && readers.empty()) return;
    const auto buffer = makeAudioSampleBuffer(packet);
    if (!buffer) return;
    if (isAudioDevice) {
        if (const auto engine = engine_.lock()) engine->processAudioSampleBuffer(buffer);
    }
    if (!environment_.timecodeQueue) return;
    for (const auto& reader : readers) {
        environment_.timecodeQueue->async([reader, buffer] { reader->receiveAudio(buffer); });
    }
}

void DeckLinkModel::didDropVideo(Device& device) {
    if (!device.captureActive() || !permitPassingFrames_) return;
    permitPassingFrames_ = false;
    if (engine_.expired() || !environment_.postToMain) return;
    environment_.postToMain([weak = engine_] {
        if (const auto engine = weak.lock()) engine->handleDroppedFrame();
    });
}

void DeckLinkModel::didChangeActiveVideoFormat(Device& device, const decklink::VideoFormatRef& format) {
    if (!device.captureActive()) return;
    permitPassingFrames_ = false;
    const auto duration = format ? deckLinkFrameDuration(*format) : std::nullopt;
    if (!duration) {
        permitPassingFrames_ = true;
        return;
    }
    if (engine_.expired() || !environment_.postToMain) return;
    const FrameRateRange range{*duration, *duration, false};
    const VideoFormat changed{{format->width, format->height}, FrameRate{range, *duration, *duration}};
    environment_.postToMain([weak = engine_, changed] {
        if (const auto engine = weak.lock()) engine->handleVideoFormatChange(changed);
    });
}

} // namespace kestrin
