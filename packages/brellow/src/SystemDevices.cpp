/*
 * Opens the camera or microphone that a device info names and hands its pictures or sound to
 * callbacks as samples. systemDeviceProvider() gives out one shared provider, whose openVideo
 * picks the synthetic camera or a V4L2 node by unique id, and whose openAudio makes a device on a
 * shared sound-server connection. Opening checks that the device is there; samples flow from
 * startDelivery until stopDelivery or the device's destructor. Errors travel as strings: an open
 * returns either the device or a message, and startDelivery returns a message or nothing on
 * success.
 */
#include "brellow/CaptureDevices.h"
#include "brellow/PulseDescriptions.h"
#include "brellow/V4L2VideoDevice.h"

#include "platform/PulseAudioSources.h"
#include "platform/SyntheticCamera.h"
#include "platform/UdevVideoMonitor.h"
#include "platform/V4L2Stream.h"

#include <mutex>

namespace brellow {

namespace {

// The synthetic camera: one format, the graph's; its rate is the graph's
// whatever frame duration is asked for.
class SyntheticVideoDevice : public VideoDevice {
public:
    // A frame lasts the inverse of the rate, so the two halves change places: a rate of 30000/1001
    // becomes the duration 1001/30000 of a second. The device must list at least one format,
    // because activeFormat() and startDelivery() take the first one unchecked.
    SyntheticVideoDevice(std::string graph, DiscoveredVideoDevice device,
                         kestrin::SyntheticCameraDescription description)
        : camera_(std::move(graph)), device_(std::move(device)), description_(description),
          duration_{description.rateDenominator, description.rateNumerator} {}
    ~SyntheticVideoDevice() override { camera_.stop(); }

    CaptureDeviceInfo info() const override { return device_.info; }
    std::vector<CaptureVideoFormat> formats() const override { return device_.formats; }
    std::optional<CaptureVideoFormat> activeFormat() const override { return device_.formats.front(); }
    // There is nothing to hold here, and an empty result means the lock was granted.
    std::optional<std::string> lockForConfiguration() override { return std::nullopt; }
    void unlockForConfiguration() override {}
    void setActiveFormat(const CaptureVideoFormat&) override {}
    std::optional<FrameDuration> frameDuration() const override {
        std::lock_guard guard(lock_);
        return duration_;
    }
    // The value is kept for frameDuration() to read back; camera_ is not told of it.
    void setFrameDuration(FrameDuration duration) override {
        std::lock_guard guard(lock_);
        duration_ = duration;
    }

    std::optional<std::string> startDelivery(std::function<void(VideoSampleRef)> onSample,
                                             std::function<void(const DeliveryEnd&)> onEnd) override {
        const std::uint32_t subtype = device_.formats.front().mediaSubType;
        // An end without an error is swallowed here, so onEnd hears of failures alone. The false
        // is the flag that the V4L2 device sets when the camera itself is gone (ENODEV).
        auto ended = [onEnd = std::move(onEnd)](std::optional<std::string> error) {
            if (error && onEnd)
                onEnd({false, *error});
        };
        // Samples go back to a short free list when the last reader lets go,
        // so that a steady picture is neither allocated nor cleared per frame.
        struct Recycler {
            std::mutex lock;
            std::vector<std::unique_ptr<VideoSample>> free;
        };
        // The frame handler owns the list and the samples refer to it weakly. A sample let go
        // after the handler is destroyed finds no list and is simply deleted.
        auto recycler = std::make_shared<Recycler>();
        return camera_.start([onSample = std::move(onSample), subtype, recycler](const kestrin::SyntheticCameraFrame& frame) {
            std::unique_ptr<VideoSample> reused;
            {
                // The lock covers just the pop. It must be free again before onSample runs: a
                // reader that drops the sample at once runs the deleter on this same thread, which
                // takes this mutex, and a std::mutex cannot be locked twice.
                const std::lock_guard guard(recycler->lock);
                if (!recycler->free.empty()) {
                    reused = std::move(recycler->free.back());
                    recycler->free.pop_back();
                }
            }
            if (!reused)
                reused = std::make_unique<VideoSample>();
            std::weak_ptr<Recycler> back = recycler;
            std::shared_ptr<VideoSample> sample(reused.release(), [back](VideoSample* done) {
                // The owner is declared before the guard, so the mutex is unlocked before this
                // reference goes, even if it is the last one and destroys the list.
                if (const auto owner = back.lock()) {
                    const std::lock_guard guard(owner->lock);
                    // Four samples may wait here; a fifth returned while they do is deleted. A
                    // waiting sample's planes still hold their old shared pointers, which is
                    // harmless only because the next frame rewrites each plane before the sample
                    // is delivered.
                    if (owner->free.size() < 4) {
                        // The camera's picture goes back now, not when the sample is next used.
                        done->storage.reset();
                        owner->free.emplace_back(done);
                        return;
                    }
                }
                delete done;
            });
            sample->width = frame.width;
            sample->height = frame.height;
            sample->mediaSubType = subtype;
            sample->hostTimeNanoseconds = frame.hostTimeNanoseconds;
            sample->durationNanoseconds = frame.durationNanoseconds;
            // A reused sample keeps its planes when the count is unchanged, and with them the byte
            // buffers that the copying path below fills again.
            sample->planes.resize(static_cast<std::size_t>(frame.planeCount));
            sample->storage = frame.storage;
            for (int p = 0; p < frame.planeCount; ++p) {
                const auto& from = frame.planes[p];
                VideoSample::Plane& plane = sample->planes[static_cast<std::size_t>(p)];
                plane.rowBytes = from.rowBytes;
                plane.rows = from.rows;
                if (frame.storage) {
                    // The camera's picture itself, kept by the storage: no copy.
                    plane.stride = from.stride;
                    plane.shared = from.data;
                    // The last row ends at its own bytes, not at a full stride: 360 rows of 1280
                    // bytes, 1344 apart, span 1344 * 359 + 1280 = 483776 bytes. Without rows the
                    // size is 0, where the formula could go negative.
                    plane.sharedSize = from.rows > 0 ? from.stride * (from.rows - 1) + from.rowBytes : 0;
                    // Swapping with an empty vector gives the memory back; clear() would keep the
                    // capacity in a sample that no longer needs it.
                    std::vector<std::uint8_t>().swap(plane.bytes);
                    continue;
                }
                plane.stride = from.rowBytes;
                // A reused sample may have carried a shared picture last time, whose storage is
                // already released, so the pointer must be cleared.
                plane.shared = nullptr;
                plane.sharedSize = 0;
                // Of the same size as last time, the bytes are reused as they are.
                plane.bytes.resize(static_cast<std::size_t>(from.rowBytes * from.rows));
                // Padding between rows is dropped: with 1280-byte rows 1344 apart, row 2 is read
                // at byte 2688 and written at 2560.
                for (std::int64_t row = 0; row < from.rows; ++row)
                    std::copy_n(from.data + row * from.stride, from.rowBytes, plane.bytes.data() + row * from.rowBytes);
            }
            onSample(std::move(sample));
        }, std::move(ended));
    }
    void stopDelivery() override { camera_.stop(); }

private:
    kestrin::SyntheticCamera camera_;
    const DiscoveredVideoDevice device_;
    const kestrin::SyntheticCameraDescription description_;
    // Guards duration_; the device description beside it is const and needs no lock.
    mutable std::mutex lock_;
    FrameDuration duration_;
};

// A sound-server source, recorded in its own format unless another was
// chosen, which the server then converts to. Called on the session's queue.
class PulseAudioDevice : public AudioDevice {
public:
    PulseAudioDevice(CaptureDeviceInfo info, std::shared_ptr<kestrin::PulseAudioServer> server)
        : info_(std::move(info)), server_(std::move(server)) {}
    ~PulseAudioDevice() override { stopDelivery(); }

    CaptureDeviceInfo info() const override { return info_; }
    std::optional<AudioStreamDescription> format() const override {
        const auto stream = streamFormat();
        if (!stream)
            return std::nullopt;
        return describePulseFormat(*stream);
    }
    // A format with no sound-server equivalent is refused and the earlier choice stays. A running
    // stream is not touched: the new choice applies from the next startDelivery(), though format()
    // reports it at once.
    bool setDeliveryFormat(const CaptureAudioFormat& format) override {
        const auto stream = pulseFormatFor(format);
        if (!stream)
            return false;
        std::lock_guard guard(lock_);
        chosen_ = stream;
        return true;
    }
    std::optional<std::string> startDelivery(std::function<void(AudioSampleRef)> onSample,
                                             std::function<void(const std::string&)> onError) override {
        // At most one stream runs per device. When a later step fails, the old stream is already
        // stopped and nothing is delivered.
        stopDelivery();
        const auto stream = streamFormat();
        if (!stream)
            return std::string("the source is gone");
        const auto description = describePulseFormat(*stream);
        if (!description)
            return std::string("the source's format is not known");
        // The description is captured by value, so samples keep describing the format this stream
        // was recorded in, even if another is chosen meanwhile.
        auto recorded = server_->record(
            info_.uniqueID, *stream,
            [onSample = std::move(onSample), description = *description](const void* data, std::size_t bytes,
                                                                          std::int64_t time) {
                auto sample = std::make_shared<AudioSample>();
                sample->description = description;
                const auto* begin = static_cast<const std::uint8_t*>(data);
                // The bytes are copied, so the sample does not depend on the server's buffer once
                // the callback returns.
                sample->bytes.assign(begin, begin + bytes);
                // With 16-bit stereo a frame is 4 bytes, so 1920 bytes make 480 frames; a partial
                // frame at the end would not be counted.
                sample->frameCount = static_cast<std::int64_t>(bytes / description.bytesPerFrame);
                sample->hostTimeNanoseconds = time;
                onSample(std::move(sample));
            },
            std::move(onError));
        if (auto* error = std::get_if<std::string>(&recorded))
            return *error;
        stream_ = std::move(std::get<std::unique_ptr<kestrin::PulseRecordStream>>(recorded));
        return std::nullopt;
    }
    // May be called again or before any start: without a stream it does nothing.
    void stopDelivery() override {
        if (stream_)
            stream_->stop();
        stream_.reset();
    }

private:
    // The chosen format, else the source's own; none when the source is gone.
    std::optional<kestrin::PulseStreamFormat> streamFormat() const {
        // The source is looked up on each call, so without a choice the format follows the
        // source's present one, and a vanished source gives none even when a format was chosen.
        // The lookup comes before the lock, which is then held just for reading chosen_.
        const auto source = server_->source(info_.uniqueID);
        if (!source)
            return std::nullopt;
        std::lock_guard guard(lock_);
        return chosen_ ? *chosen_ : source->format;
    }

    const CaptureDeviceInfo info_;
    // Shared with the provider, so this connection outlives the provider's switch to a new one for
    // as long as the device uses it.
    std::shared_ptr<kestrin::PulseAudioServer> server_;
    // Guards chosen_ but not stream_, which relies on start and stop being called from one queue.
    mutable std::mutex lock_;
    std::optional<kestrin::PulseStreamFormat> chosen_;
    std::unique_ptr<kestrin::PulseRecordStream> stream_;
};

// The capture node whose description gives this unique id, opened for streaming.
std::variant<std::shared_ptr<VideoDevice>, std::string> openV4L2Camera(const CaptureDeviceInfo& info) {
    for (const auto& node : kestrin::presentVideoDeviceNodes()) {
        // A node with a by-id name is known by it: the others need not be read.
        if (!node.byId.empty() && node.byId != info.uniqueID)
            continue;
        // Nodes that cannot be opened or read are passed over, so a matching camera that fails
        // here ends in the message after the loop.
        auto opened = kestrin::V4L2StreamingFile::open(node.devnode);
        auto* file = std::get_if<std::unique_ptr<kestrin::V4L2StreamingFile>>(&opened);
        if (!file)
            continue;
        auto read = kestrin::readV4L2Device(**file);
        const auto* description = std::get_if<kestrin::V4L2DeviceDescription>(&read);
        if (!description)
            continue;
        // A node without a by-id name can be recognised only now, because its id is built from
        // what the driver reports.
        auto found = deviceInfoFromV4L2(node.byId, *description);
        if (found.uniqueID != info.uniqueID)
            continue;
        DiscoveredVideoDevice device{std::move(found), videoFormatsFromV4L2(*description)};
        // The file opened for reading the description goes on to stream, so the device is the very
        // one that was matched.
        return std::shared_ptr<VideoDevice>(std::make_shared<V4L2VideoDevice>(std::move(device), std::move(*file)));
    }
    return std::string("the camera is not connected");
}

class SystemDeviceProvider : public DeviceProvider {
public:
    const DeviceDiscoveryBackend& discovery() const override { return CaptureDeviceDiscovery::systemBackend(); }

    std::variant<std::shared_ptr<VideoDevice>, std::string> openVideo(const CaptureDeviceInfo& info) override {
        if (info.uniqueID == kestrin::SyntheticCamera::uniqueId) {
            const auto graph = kestrin::SyntheticCamera::graphFromEnvironment();
            if (!graph)
                return std::string("no synthetic camera graph is set");
            // The graph is probed on each open, since the device needs its size, format and rate
            // before it can be built.
            const auto probed = kestrin::SyntheticCamera::probe(*graph);
            if (const auto* error = std::get_if<std::string>(&probed))
                return *error;
            const auto& description = std::get<kestrin::SyntheticCameraDescription>(probed);
            return std::shared_ptr<VideoDevice>(
                std::make_shared<SyntheticVideoDevice>(*graph, syntheticCameraDevice(description), description));
        }
        return openV4L2Camera(info);
    }

    std::variant<std::shared_ptr<AudioDevice>, std::string> openAudio(const CaptureDeviceInfo& info) override {
        // Held across connecting, so two simultaneous opens cannot each make a connection.
        std::lock_guard guard(lock_);
        if (!server_ || !server_->isConnected()) {
            auto server = std::make_shared<kestrin::PulseAudioServer>();
            if (auto error = server->connect())
                return *error;
            // Stored only once connected: after a failure the next open tries again.
            server_ = std::move(server);
        }
        // Refuses a missing source early; startDelivery() looks again, because the source may go
        // in between.
        if (!server_->source(info.uniqueID))
            return std::string("the source is gone");
        return std::shared_ptr<AudioDevice>(std::make_shared<PulseAudioDevice>(info, server_));
    }

private:
    std::mutex lock_;
    std::shared_ptr<kestrin::PulseAudioServer> server_;
};

} // namespace

// One provider for the whole process, made on the first call, so its callers share one
// sound-server connection.
std::shared_ptr<DeviceProvider> systemDeviceProvider() {
    static const auto provider = std::make_shared<SystemDeviceProvider>();
    return provider;
}

} // namespace brellow
