#pragma once

#include "platform/CaptureTimeline.h"
#include "platform/PulseAudioStreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;

namespace kestrin {

// One capture source of the sound server. The name stays the same while the
// source exists and when it comes back; the index does not.
struct PulseSourceInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    PulseStreamFormat format;
    bool isMonitor = false; // the monitor of an output, not a capture device
};

enum class PulseSourceChange { added, removed, changed };

class PulseRecordStream;

// A connection to the sound server on a threaded main loop of its own.
// Queries block the caller until the server answers (a local socket, so
// never for long; never call them from a handler). Handlers run on the
// connection's own thread and must not call back into it.
class PulseAudioServer {
public:
    using SourceHandler = std::function<void(PulseSourceChange change, const PulseSourceInfo& source)>;

    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // Connects to the server named by the environment (PULSE_SERVER) or the
    // default one; the error text when it is not reachable.
    std::optional<std::string> connect();
    bool isConnected() const;

    // Every source, monitors included, in the server's order.
    std::vector<PulseSourceInfo> sources();
    std::optional<PulseSourceInfo> source(const std::string& name);

    // Sources added, removed and changed (a changed rate, for one) from now
    // on. A removed source is reported with the name it had.
    void setSourceHandler(SourceHandler handler);

    // Records from the named source in the given format (the source's own
    // when none). The data handler gets interleaved frames with the host time
    // (CLOCK_MONOTONIC nanoseconds) of their first frame, a few milliseconds
    // after they came (the pieces of one hand-over are timed together); the
    // end handler is called once when the stream ends without stop() (source
    // gone, server gone), with the reason.
    using DataHandler = std::function<void(const void* data, std::size_t bytes, std::int64_t hostTimeNanoseconds)>;
    using EndHandler = std::function<void(const std::string& reason)>;
    std::variant<std::unique_ptr<PulseRecordStream>, std::string>
    record(const std::string& sourceName, std::optional<PulseStreamFormat> format, DataHandler onData,
           EndHandler onEnd);

private:
    friend class PulseRecordStream;
    struct Waiter;
    void subscribe();
    static void contextState(pa_context* context, void* self);
    static void subscription(pa_context* context, int type, std::uint32_t index, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool subscribed_ = false;
    // Guarded by the main loop's lock.
    SourceHandler sourceHandler_;
    std::map<std::uint32_t, PulseSourceInfo> known_;
};

// One record stream; stop() (or destruction) ends it, after which no
// handler runs.
class PulseRecordStream {
public:
    ~PulseRecordStream();
    void stop();
    const PulseStreamFormat& format() const { return format_; }
    const std::string& sourceName() const { return sourceName_; }

private:
    friend class PulseAudioServer;
    PulseRecordStream() = default;
    static void readable(pa_stream* stream, std::size_t bytes, void* self);
    static void stateChanged(pa_stream* stream, void* self);
    // The server hands a large block over in pieces, each read on its own a
    // moment after the last; timed alone, each would count as captured just
    // before it came. The pieces of one hand-over are gathered and timed
    // together, from the capture of their first frame: a hand-over ends when
    // no piece has come for kHandOverPause, or kHandOverLength after its first.
    // Gathering pieces that came in step costs only latency: their last
    // frame still dates the lot.
    static constexpr std::int64_t kHandOverPause = 5'000'000;   // nanoseconds
    static constexpr std::int64_t kHandOverLength = 50'000'000; // nanoseconds
    // bytesAfter: what the client already holds behind this piece, read next.
    void gather(const void* data, std::size_t bytes, std::size_t bytesAfter);
    void flushLater();
    // Times the hand-over gathered so far and hands it on.
    void flush();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_stream* stream_ = nullptr;
    PulseStreamFormat format_;
    std::string sourceName_;
    PulseAudioServer::DataHandler onData_;
    PulseAudioServer::EndHandler onEnd_;
    bool ended_ = false;
    // Times follow the sample count; made with the stream's format.
    std::optional<CaptureTimeline> timeline_;
    // The hand-over being gathered: its bytes and pieces, when its first and
    // last pieces were read (host clock), what the client held behind the last.
    std::vector<std::uint8_t> gathered_;
    std::vector<std::size_t> gatheredPieces_; // bytes of each piece, in order
    std::int64_t gatheredFirstRead_ = 0;
    std::int64_t gatheredLastRead_ = 0;
    std::size_t gatheredBytesAfter_ = 0;
    pa_time_event* flushEvent_ = nullptr;
};

} // namespace kestrin
