#include "platform/PulseAudioSources.h"

#include "foundation/QueueLabels.h"
#include "foundation/ThreadNames.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>

namespace kestrin {

namespace {

std::int64_t hostNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

PulseSourceInfo infoFrom(const pa_source_info& source) {
    PulseSourceInfo info;
    info.index = source.index;
    info.name = source.name ? source.name : "";
    info.description = source.description ? source.description : "";
    info.format = {static_cast<PulseSampleFormat>(source.sample_spec.format), source.sample_spec.rate,
                   source.sample_spec.channels};
    info.isMonitor = source.monitor_of_sink != PA_INVALID_INDEX;
    return info;
}

bool sameContent(const PulseSourceInfo& a, const PulseSourceInfo& b) {
    return a.name == b.name && a.description == b.description && a.format.format == b.format.format &&
           a.format.rate == b.format.rate && a.format.channels == b.format.channels;
}

// Holds the main loop's lock for a scope, unless already on the loop's thread.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop), held_(loop && !pa_threaded_mainloop_in_thread(loop)) {
        if (held_)
            pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() {
        if (held_)
            pa_threaded_mainloop_unlock(loop_);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
    bool held_;
};

struct SourceList {
    pa_threaded_mainloop* loop;
    std::vector<PulseSourceInfo> found;
};

void collectSource(pa_context*, const pa_source_info* source, int eol, void* userdata) {
    auto* list = static_cast<SourceList*>(userdata);
    if (eol == 0 && source)
        list->found.push_back(infoFrom(*source));
    if (eol != 0)
        pa_threaded_mainloop_signal(list->loop, 0);
}

void waitFor(pa_threaded_mainloop* loop, pa_operation* operation) {
    if (!operation)
        return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(operation);
}

} // namespace

PulseAudioServer::PulseAudioServer() = default;

PulseAudioServer::~PulseAudioServer() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    sourceHandler_ = nullptr;
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseAudioServer::contextState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioServer*>(self)->loop_, 0);
}

std::optional<std::string> PulseAudioServer::connect() {
    if (isConnected())
        return std::nullopt;
    if (!loop_) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return std::string("no sound-server main loop");
        pa_threaded_mainloop_set_name(loop_, ThreadName(QueueLabels::pulseAudio).c_str());
        if (pa_threaded_mainloop_start(loop_) < 0)
            return std::string("the sound-server main loop does not start");
    }
    LoopLock lock(loop_);
    if (context_) {
        pa_context_unref(context_);
        context_ = nullptr;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Kestrin");
    if (!context_)
        return std::string("no sound-server context");
    pa_context_set_state_callback(context_, &PulseAudioServer::contextState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::string("the sound server is not reachable: ") + pa_strerror(pa_context_errno(context_));
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            return std::nullopt;
        if (!PA_CONTEXT_IS_GOOD(state))
            return std::string("the sound server is not reachable: ") + pa_strerror(pa_context_errno(context_));
        pa_threaded_mainloop_wait(loop_);
    }
}

bool PulseAudioServer::isConnected() const {
    if (!loop_ || !context_)
        return false;
    LoopLock lock(loop_);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

std::vector<PulseSourceInfo> PulseAudioServer::sources() {
    if (!isConnected())
        return {};
    LoopLock lock(loop_);
    SourceList list{loop_, {}};
    waitFor(loop_, pa_context_get_source_info_list(context_, &collectSource, &list));
    return list.found;
}

std::optional<PulseSourceInfo> PulseAudioServer::source(const std::string& name) {
    if (!isConnected())
        return std::nullopt;
    LoopLock lock(loop_);
    SourceList list{loop_, {}};
    waitFor(loop_, pa_context_get_source_info_by_name(context_, name.c_str(), &collectSource, &list));
    if (list.found.empty())
        return std::nullopt;
    return list.found.front();
}

void PulseAudioServer::setSourceHandler(SourceHandler handler) {
    if (!isConnected())
        return;
    {
        LoopLock lock(loop_);
        sourceHandler_ = std::move(handler);
        if (subscribed_)
            return;
    }
    // What exists now, so that a later removal can be reported by name.
    auto present = sources();
    LoopLock lock(loop_);
    for (auto& info : present)
        known_[info.index] = std::move(info);
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
            subscription(context, static_cast<int>(type), index, self);
        },
        this);
    waitFor(loop_, pa_context_subscribe(
                       context_, PA_SUBSCRIPTION_MASK_SOURCE,
                       [](pa_context*, int, void* self) {
                           pa_threaded_mainloop_signal(static_cast<PulseAudioServer*>(self)->loop_, 0);
                       },
                       this));
    subscribed_ = true;
}

// On the loop's thread, with its lock held.
void PulseAudioServer::subscription(pa_context* context, int type, std::uint32_t index, void* userdata) {
    auto* self = static_cast<PulseAudioServer*>(userdata);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    const int event = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (event == PA_SUBSCRIPTION_EVENT_REMOVE) {
        auto found = self->known_.find(index);
        if (found == self->known_.end())
            return;
        const PulseSourceInfo gone = std::move(found->second);
        self->known_.erase(found);
        if (self->sourceHandler_)
            self->sourceHandler_(PulseSourceChange::removed, gone);
        return;
    }
    pa_operation* operation = pa_context_get_source_info_by_index(
        context, index,
        [](pa_context*, const pa_source_info* source, int eol, void* userdata) {
            auto* self = static_cast<PulseAudioServer*>(userdata);
            if (eol != 0 || !source)
                return;
            PulseSourceInfo info = infoFrom(*source);
            auto found = self->known_.find(info.index);
            std::optional<PulseSourceChange> change;
            if (found == self->known_.end())
                change = PulseSourceChange::added;
            else if (!sameContent(found->second, info))
                change = PulseSourceChange::changed; // state and volume changes are not reported
            self->known_[info.index] = info;
            if (change && self->sourceHandler_)
                self->sourceHandler_(*change, info);
        },
        self);
    if (operation)
        pa_operation_unref(operation);
}

std::variant<std::unique_ptr<PulseRecordStream>, std::string>
PulseAudioServer::record(const std::string& sourceName, std::optional<PulseStreamFormat> format, DataHandler onData,
                         EndHandler onEnd) {
    if (!isConnected())
        return std::string("not connected to the sound server");
    if (!format) {
        const auto info = source(sourceName);
        if (!info)
            return std::string("no such source");
        format = info->format;
    }
    pa_sample_spec spec{static_cast<pa_sample_format_t>(format->format), format->rate, format->channels};
    if (!pa_sample_spec_valid(&spec))
        return std::string("the format is not valid for the sound server");

    std::unique_ptr<PulseRecordStream> recorder(new PulseRecordStream);
    recorder->loop_ = loop_;
    recorder->format_ = *format;
    recorder->sourceName_ = sourceName;
    recorder->onData_ = std::move(onData);
    recorder->onEnd_ = std::move(onEnd);

    LoopLock lock(loop_);
    // Channels beyond the standard layouts are auxiliary ones, in the source's order.
    pa_channel_map map;
    if (!pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT))
        return std::string("no channel layout for the format");
    recorder->stream_ = pa_stream_new(context_, "Kestrin capture", &spec, &map);
    if (!recorder->stream_)
        return std::string("no record stream: ") + pa_strerror(pa_context_errno(context_));
    pa_stream_set_state_callback(recorder->stream_, &PulseRecordStream::stateChanged, recorder.get());
    pa_stream_set_read_callback(recorder->stream_, &PulseRecordStream::readable, recorder.get());
    // Fragments of about 10 ms keep the delivery close to the host clock.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(10000, &spec));
    // Never moved to another source when this one goes: its loss must end the stream.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(recorder->stream_, sourceName.c_str(), &attributes, flags) < 0)
        return std::string("the source does not record: ") + pa_strerror(pa_context_errno(context_));
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(recorder->stream_);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state)) {
            recorder->ended_ = true;
            return std::string("the source does not record: ") + pa_strerror(pa_context_errno(context_));
        }
        pa_threaded_mainloop_wait(loop_);
    }
    return recorder;
}

PulseRecordStream::~PulseRecordStream() { stop(); }

void PulseRecordStream::stop() {
    if (!stream_)
        return;
    LoopLock lock(loop_);
    ended_ = true;
    if (flushEvent_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(flushEvent_);
        flushEvent_ = nullptr;
    }
    gathered_.clear();
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    onData_ = nullptr;
    onEnd_ = nullptr;
}

void PulseRecordStream::stateChanged(pa_stream* stream, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(state) && !self->ended_) {
        self->flush(); // captured before the end
        self->ended_ = true;
        const int error = pa_context_errno(pa_stream_get_context(stream));
        if (self->onEnd_)
            self->onEnd_(state == PA_STREAM_FAILED ? std::string(pa_strerror(error)) : std::string("stream ended"));
    }
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseRecordStream::readable(pa_stream* stream, std::size_t, void* userdata) {
    auto* self = static_cast<PulseRecordStream*>(userdata);
    const void* data = nullptr;
    std::size_t bytes = 0;
    for (;;) {
        const std::size_t readable = pa_stream_readable_size(stream);
        if (readable == 0 || readable == static_cast<std::size_t>(-1))
            break;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            break;
        if (data) {
            self->gather(data, bytes, readable > bytes ? readable - bytes : 0);
        } else {
            // A hole (no data) is skipped; the next buffer's time shows the gap.
            self->flush();
        }
        pa_stream_drop(stream);
    }
    self->flushLater();
}

void PulseRecordStream::gather(const void* data, std::size_t bytes, std::size_t bytesAfter) {
    const std::int64_t now = hostNow();
    if (gathered_.empty())
        gatheredFirstRead_ = now;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    gathered_.insert(gathered_.end(), begin, begin + bytes);
    gatheredPieces_.push_back(bytes);
    gatheredLastRead_ = now;
    gatheredBytesAfter_ = bytesAfter;
}

void PulseRecordStream::flushLater() {
    if (gathered_.empty())
        return;
    const std::int64_t due = std::min(gatheredLastRead_ + kHandOverPause, gatheredFirstRead_ + kHandOverLength);
    if (due <= hostNow()) {
        flush();
        return;
    }
    const auto usec = static_cast<pa_usec_t>(due / 1000);
    pa_context* context = pa_stream_get_context(stream_);
    if (flushEvent_) {
        pa_context_rttime_restart(context, flushEvent_, usec);
        return;
    }
    flushEvent_ = pa_context_rttime_new(
        context, usec,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            static_cast<PulseRecordStream*>(self)->flush();
        },
        this);
    if (!flushEvent_)
        flush();
}

void PulseRecordStream::flush() {
    if (gathered_.empty())
        return;
    pa_sample_spec spec{static_cast<pa_sample_format_t>(format_.format), format_.rate, format_.channels};
    const std::size_t frameSize = pa_frame_size(&spec);
    if (frameSize > 0 && format_.rate > 0) {
        const auto frames = static_cast<std::int64_t>(gathered_.size() / frameSize);
        const auto duration = [this](std::int64_t count) { return count * 1000000000 / format_.rate; };
        // The sound still waiting behind the last piece was captured after
        // it: the hand-over's last frame is that long before it was read.
        const std::int64_t after = duration(static_cast<std::int64_t>(gatheredBytesAfter_ / frameSize));
        const std::int64_t captured = gatheredLastRead_ - after - duration(frames);
        if (!timeline_) timeline_.emplace(format_.rate);
        const std::int64_t start = timeline_->place(frames, captured, gatheredLastRead_);
        // Handed on in the pieces it came in, each at its place in the count.
        std::size_t offset = 0;
        for (const std::size_t piece : gatheredPieces_) {
            const std::size_t first = offset / frameSize;
            const std::size_t end = (offset + piece) / frameSize;
            offset += piece;
            if (onData_ && end > first)
                onData_(gathered_.data() + first * frameSize, (end - first) * frameSize,
                        start + duration(static_cast<std::int64_t>(first)));
        }
    }
    gathered_.clear();
    gatheredPieces_.clear();
}

} // namespace kestrin
