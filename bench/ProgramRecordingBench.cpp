// The program itself recording: build/src/kestrin started as an operator
// starts it (its main window with the preview, on the offscreen platform),
// the synthetic camera at 1080p30, 1080p60 or 2160p30, the show's starter
// compositions (Eos elapsed, Eos cue, date and time) with a second Eos cue
// and date and time, five widgets in all, and an OSC actions
// source; takes started and stopped by OSC. Against ffmpeg encoding the same
// lavfi source and the same sound with the program's encoder settings (x264
// at the recording's bit rate, preset, keyframe interval, look-ahead and
// threads, AAC at the writer's bit rate; or the writer's ProRes encoder,
// profile and threads), with a
// translucent box and a line of text drawn over each widget's box. Prints,
// round by round (the sides alternate, the program first in odd rounds), the
// CPU of each side per second recorded (user and system, every thread;
// the program's from just before its start to the end of the take, with the
// preview running throughout, also by thread name, so that the encoder's
// share, the same work on both sides, stands apart from the program's own
// frame path), the peak resident memory of each and their
// ratios, the frames and the size of each file (same bit rate: about the
// same size). The sound is a 1 kHz tone fed in real time into the test sound
// server's pipe source that the program records from, and read from that
// source by ffmpeg too; a round whose file has no sound for its length fails
// (exit status 1). Preview alone: --preview measures the program showing the
// camera with no take beside ffmpeg making the same source to a null output.
//
// bench_ProgramRecordingBench [--scenario 1080p30|1080p60|2160p30] [--seconds N] [--rounds R]
//   [--codec h264|prores422] [--preview]
// PROGRAM_BENCH_LOG=1 also prints the program's recording log lines and,
// at each side's highest resident memory, where that memory lies (by mapped
// file, and anonymous memory by mapping size).
// PROGRAM_BENCH_EXECUTABLE runs another build of the program in its place
// (scripts/hot-functions runs the tree that notes the functions it runs).
// Run it inside the tests' network namespace (the program opens sockets)
// and pinned, e.g. /work/tools/ns-run . taskset -c 8-14 build/bench/bench_ProgramRecordingBench.
#include "BenchRecording.h"
#include "BenchSupport.h"

#include "models/actions/OSCActionsConnection.h"
#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/WidgetPlacement.h"
#include "models/network/osc/OSCPacket.h"
#include "models/recording/MovieWriter.h"
#include "models/recording/RecordingModel.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/Versioning.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace kestrin;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using Scenario = bench::RecordingScenario;

RecordingVideoCodec codec = RecordingVideoCodec::h264;

// The sound server's source that the program records (the first it lists),
// at its rate and channels.
constexpr const char* soundSource = "kestrin_44k_2ch";
constexpr int soundRate = 44100;
constexpr int soundChannels = 2;

// A 1 kHz tone written into the pipe source's fifo 10 ms at a time on the
// clock, for the benchmark's length, so that both sides read a source that
// runs on without a break. Without a fifo (outside the test services) it
// stays closed.
class PipeSoundFeed {
public:
    PipeSoundFeed() {
        const char* folder = std::getenv("KESTRIN_TEST_PULSE_DIR");
        if (!folder) return;
        fd_ = ::open(fmt::format("{}/{}.fifo", folder, soundSource).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) thread_ = std::thread([this] { run(); });
    }
    ~PipeSoundFeed() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    PipeSoundFeed(const PipeSoundFeed&) = delete;
    PipeSoundFeed& operator=(const PipeSoundFeed&) = delete;
    bool isOpen() const { return fd_ >= 0; }

private:
    void run() {
        constexpr int chunk = soundRate / 100;
        std::vector<std::int16_t> samples(std::size_t(chunk * soundChannels));
        std::int64_t frame = 0;
        auto due = std::chrono::steady_clock::now();
        while (!stop_) {
            for (int f = 0; f < chunk; ++f) {
                const auto value = std::int16_t(std::lround(0.25 * 32767 * std::sin(2 * M_PI * 1000 * double(frame + f) / soundRate)));
                for (int c = 0; c < soundChannels; ++c) samples[std::size_t(f * soundChannels + c)] = value;
            }
            const auto* bytes = reinterpret_cast<const char*>(samples.data());
            std::size_t left = samples.size() * sizeof(std::int16_t);
            // A full fifo (the server not reading) drops the rest of the chunk
            // rather than letting the tone fall behind the clock.
            while (left > 0 && !stop_) {
                pollfd ready{fd_, POLLOUT, 0};
                if (::poll(&ready, 1, 5) <= 0) break;
                const ssize_t n = ::write(fd_, bytes, left);
                if (n < 0 && errno == EAGAIN) break;
                if (n <= 0) return;
                bytes += n;
                left -= std::size_t(n);
            }
            frame += chunk;
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
        }
    }
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

using bench::spawnLogged;

// User and system CPU in a /proc stat file's text; the name between its
// parentheses into name when given.
double cpuOfStat(const std::string& text, std::string* name = nullptr) {
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields 3 on; utime and stime are fields 14 and 15.
    double utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stod(field);
        if (index == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// User and system CPU of a running process so far, every thread.
double cpuOf(pid_t pid) { return cpuOfStat(readAll(fmt::format("/proc/{}/stat", pid))); }

// The CPU of each thread of a process, by thread id, as last seen: looked
// at again and again during a take, so that the encoder's threads, which end
// with it, are still counted.
class ThreadTimes {
public:
    explicit ThreadTimes(pid_t pid) : pid_(pid) { look(); start_ = seen_; }
    void look() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fmt::format("/proc/{}/task", pid_), error)) {
            std::string name;
            const double cpu = cpuOfStat(readAll((entry.path() / "stat").string()), &name);
            if (name.empty()) continue;
            const long tid = std::atol(entry.path().filename().c_str());
            seen_[tid] = {tid == pid_ ? "main thread" : name, cpu};
        }
    }
    // Seconds by thread name since the first look, the most first, and what
    // the process spent beyond them (threads that ended between two looks).
    std::string describe(double total) const {
        std::map<std::string, std::pair<double, int>> byName;
        double counted = 0;
        for (const auto& [tid, thread] : seen_) {
            const auto before = start_.find(tid);
            const double spent = thread.second - (before == start_.end() ? 0.0 : before->second.second);
            if (spent <= 0) continue;
            auto& entry = byName[thread.first];
            entry.first += spent;
            ++entry.second;
            counted += spent;
        }
        std::vector<std::pair<std::string, std::pair<double, int>>> sorted(byName.begin(), byName.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        std::string text;
        for (const auto& [name, entry] : sorted) {
            if (entry.first < 0.01) continue;
            text += fmt::format("{}{}{} {:.2f} s", text.empty() ? "" : ", ", name,
                                entry.second > 1 ? fmt::format(" ({} threads)", entry.second) : std::string(),
                                entry.first);
        }
        return text + fmt::format(", between looks {:.2f} s", std::max(0.0, total - counted));
    }

private:
    pid_t pid_;
    std::map<long, std::pair<std::string, double>> seen_;
    std::map<long, std::pair<std::string, double>> start_;
};

void sendOSC(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(OSCActionsConnection::defaultPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto bytes = encodeOSCPacket(OSCMessage{address, {}});
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
}

std::optional<fs::path> onlyMovieIn(const fs::path& folder) {
    std::error_code error;
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".mov") found = entry.path();
    }
    return found;
}

std::string capture(const std::vector<std::string>& args) {
    const std::string out = fs::temp_directory_path() / fmt::format("program-bench-{}.txt", ::getpid());
    const pid_t pid = spawnLogged(args, out);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    return text;
}

// Pictures and duration of a movie's video track.
std::pair<long, double> probe(const fs::path& movie) {
    const std::string text = capture({"ffprobe", "-v", "error", "-select_streams", "v", "-count_packets", "-show_entries",
                                      "stream=nb_read_packets:format=duration", "-of", "default=nw=1:nk=1",
                                      movie.string()});
    std::istringstream lines(text);
    long packets = 0;
    double duration = 0;
    lines >> packets >> duration;
    return {packets, duration};
}

// Seconds of sound in a movie's audio track (AAC: 1,024 samples a packet),
// its codec, rate and channels; none without one.
struct Sound {
    double seconds = 0;
    std::string codec;
    int rate = 0;
    int channels = 0;
};
std::optional<Sound> probeSound(const fs::path& movie) {
    const std::string text = capture({"ffprobe", "-v", "error", "-select_streams", "a", "-count_packets", "-show_entries",
                                      "stream=codec_name,sample_rate,channels,nb_read_packets", "-of",
                                      "default=nw=1:nk=1", movie.string()});
    std::istringstream lines(text);
    Sound sound;
    long packets = 0;
    if (!(lines >> sound.codec >> sound.rate >> sound.channels >> packets) || sound.rate <= 0) return std::nullopt;
    sound.seconds = double(packets) * 1024 / sound.rate;
    return sound;
}

// Where a process's resident memory lies (/proc/<pid>/smaps): kB by mapped
// file, and kB of anonymous memory by the size of its mapping in MB (a
// picture buffer is a mapping of its own). A file's private dirty pages are
// its relocated data and copied-on-write pages, the rest is shared with the
// page cache.
struct ResidentMap {
    struct File {
        long resident = 0;
        long privateDirty = 0;
    };
    std::map<std::string, File> files;
    std::map<long, long> anonymous;
    long fileTotal = 0;
    long anonymousTotal = 0;
};

ResidentMap residentMap(pid_t pid) {
    ResidentMap map;
    std::ifstream smaps(fmt::format("/proc/{}/smaps", pid));
    long size = 0;
    std::string name;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && line.find(' ') < 30) {
            size = long((to - from) >> 20);
            const auto slash = line.find('/');
            name = slash == std::string::npos ? std::string() : line.substr(slash);
        } else if (std::sscanf(line.c_str(), "Rss: %ld kB", &kilobytes) == 1) {
            if (name.empty()) {
                map.anonymous[size] += kilobytes;
                map.anonymousTotal += kilobytes;
            } else {
                map.files[name].resident += kilobytes;
                map.fileTotal += kilobytes;
            }
        } else if (std::sscanf(line.c_str(), "Private_Dirty: %ld kB", &kilobytes) == 1 && !name.empty()) {
            map.files[name].privateDirty += kilobytes;
        }
    }
    return map;
}

std::string describe(const ResidentMap& map, long residentMegabytes) {
    std::string text = fmt::format("  at {} MB resident: {:.1f} MB anonymous, {:.1f} MB of files\n", residentMegabytes,
                                   double(map.anonymousTotal) / 1024, double(map.fileTotal) / 1024);
    text += "  anonymous MB by mapping size in MB:";
    for (const auto& [megabytes, kilobytes] : map.anonymous) {
        if (kilobytes >= 1024) text += fmt::format(" {}:{:.1f}", megabytes, double(kilobytes) / 1024);
    }
    text += "\n";
    std::vector<std::pair<std::string, ResidentMap::File>> files(map.files.begin(), map.files.end());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second.resident > b.second.resident; });
    long rest = 0;
    for (const auto& [file, usage] : files) {
        if (usage.resident < 256) {
            rest += usage.resident;
            continue;
        }
        text += fmt::format("    {:7.2f} MB ({:.2f} private dirty) {}\n", double(usage.resident) / 1024,
                            double(usage.privateDirty) / 1024, file);
    }
    text += fmt::format("    {:7.2f} MB in the other files\n", double(rest) / 1024);
    return text;
}

struct Side {
    double cpu = 0; // seconds
    double seconds = 0; // of picture
    long peak = 0; // MB
    long pictures = 0;
    double megabytes = 0;
    long peakBefore = 0; // MB, the program's before its take
    std::string drops; // the program's lines about dropped frames
    std::string threads; // the program's CPU by thread over the take
    double wall = 0; // seconds ffmpeg ran: longer than the picture when it fell behind
    std::optional<Sound> sound;
};

// A box moved 60 % of the way from where it is to the middle of the picture.
QRectF movedInwards(const QRectF& box, QSizeF size) {
    const QPointF middle(size.width() / 2, size.height() / 2);
    return box.translated((middle - box.center()) * 0.6);
}

std::string cameraGraph(const Scenario& s) {
    return fmt::format("testsrc2=size={}x{}:rate={},format=nv12", s.width, s.height, s.rate);
}

// The boxes of a composition's widgets: the starter ones (Eos elapsed top
// left, Eos cue bottom left, date and time bottom right) and a second Eos
// cue and date and time moved most of the way to the middle: five, as an
// operator's composition has.
std::vector<QRectF> widgetBoxes(QSizeF size) {
    std::vector<QRectF> boxes;
    const auto frames = Composition::starterFrames(size);
    for (const auto& frame : frames) boxes.emplace_back(frame.location, frame.size);
    for (std::size_t i = 1; i < frames.size(); ++i) boxes.push_back(movedInwards(boxes[i], size));
    return boxes;
}

// A new show with an OSC actions source (UDP port 3049), five widgets in
// each composition and the codec, in the support folder beside the version
// file of its format.
bool writeShow(const fs::path& supportRoot) {
    std::error_code error;
    fs::create_directories(supportRoot / "Portable", error);
    const auto& current = Versioning::current();
    if (!current || current->write(supportRoot / "Portable" / Versioning::fileName)) return false;
    auto document = PortableSettings::makeDefault();
    document->setActionsConnections({makeOSCActionsConnection()});
    for (const auto& composition : document->compositions()) {
        auto widgets = composition->widgets();
        const QSizeF size(composition->width(), composition->height());
        for (std::size_t i = 1; i < std::min<std::size_t>(widgets.size(), 3); ++i) {
            const auto* entry = WidgetKindRegistry::shared().entry(widgets[i]->kind());
            if (!entry || !entry->duplicate) continue;
            auto copy = entry->duplicate(*widgets[i], true, std::nullopt);
            if (!copy) continue;
            const QRectF box(widgets[i]->placement().location(), widgets[i]->placement().size());
            copy->placement().setLocation(movedInwards(box, size).topLeft());
            widgets.push_back(std::move(copy));
        }
        composition->setWidgets(std::move(widgets));
    }
    static bool told = false;
    for (const auto& composition : document->compositions()) {
        if (!told) fmt::print("show: {} widgets in the {}x{} composition\n", composition->widgets().size(),
                              composition->width(), composition->height());
    }
    told = true;
    Recording recording = document->recording();
    recording.videoCodec = codec;
    document->setRecording(recording);
    return PortableSettings::writeSealedSettingsFile(supportRoot, document->encode().dump());
}

std::string programExecutable() {
    const char* other = std::getenv("PROGRAM_BENCH_EXECUTABLE");
    return other && *other ? other : KESTRIN_EXECUTABLE;
}

// One run of the program: a take of the given seconds (none: the preview
// alone for that long).
Side programRun(const Scenario& scenario, int seconds, bool take) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    const fs::path desktop = root / "Desktop";
    fs::create_directories(desktop);
    fs::create_directories(root / "config");
    Side side;
    if (!writeShow(root)) {
        fmt::print("program: the show could not be written\n");
        return side;
    }
    const pid_t pid = spawnLogged({"env", "QT_QPA_PLATFORM=offscreen", "KESTRIN_SUPPORT_DIRECTORY=" + root.string(),
                             "HOME=" + root.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
                             "XDG_RUNTIME_DIR=" + root.string(), "KESTRIN_SYNTHETIC_CAMERA=" + cameraGraph(scenario),
                             programExecutable()},
                            (root / "program.log").string());
    if (pid <= 0) return side;
    const auto finish = [&] {
        side.peak = bench::statusMegabytes(std::to_string(pid), "VmHWM");
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    };
    // Up once the OSC source listens and the preview has run a while.
    std::this_thread::sleep_for(8s);
    if (!take) {
        const double before = cpuOf(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        side.cpu = cpuOf(pid) - before;
        side.seconds = seconds;
        side.pictures = long(seconds) * scenario.rate;
        finish();
        return side;
    }
    side.peakBefore = bench::statusMegabytes(std::to_string(pid), "VmHWM");
    if (std::getenv("PROGRAM_BENCH_LOG")) {
        side.drops += "  before the take:\n" + describe(residentMap(pid), bench::statusMegabytes(std::to_string(pid), "VmRSS"));
    }
    const double before = cpuOf(pid);
    ThreadTimes threads(pid);
    // A start before the first frames records nothing: asked again until a movie is there.
    std::optional<fs::path> movie;
    for (int i = 0; i < 200 && !movie; ++i) {
        if (i % 20 == 0) sendOSC("/kestrin/record/start");
        std::this_thread::sleep_for(50ms);
        movie = onlyMovieIn(desktop);
    }
    if (!movie) {
        fmt::print("program: no movie; its log is in {}\n", (root / "program.log").string());
        folder.setAutoRemove(false);
        finish();
        return side;
    }
    // At the take's highest resident memory, where that memory lies.
    std::optional<ResidentMap> atPeak;
    long highest = 0;
    const auto takeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < takeEnd) {
        const long resident = bench::statusMegabytes(std::to_string(pid), "VmRSS");
        if (resident > highest && std::getenv("PROGRAM_BENCH_LOG")) {
            highest = resident;
            atPeak = residentMap(pid);
        }
        threads.look();
        std::this_thread::sleep_for(100ms);
    }
    if (atPeak) side.drops += describe(*atPeak, highest);
    sendOSC("/kestrin/record/stop");
    // Finished once the file stops growing.
    std::uintmax_t size = 0;
    for (int i = 0; i < 100; ++i) {
        threads.look();
        std::this_thread::sleep_for(200ms);
        std::error_code error;
        const auto now = fs::file_size(*movie, error);
        if (now == size && i > 2) break;
        size = now;
    }
    threads.look();
    side.cpu = cpuOf(pid) - before;
    side.threads = threads.describe(side.cpu);
    finish();
    if (std::getenv("PROGRAM_BENCH_LOG")) {
        folder.setAutoRemove(false);
        side.drops += fmt::format("  the take: {}\n", movie->string());
    }
    std::error_code logError;
    for (const auto& entry : fs::directory_iterator(root / "Support" / "Logs", logError)) {
        std::ifstream log(entry.path());
        for (std::string line; std::getline(log, line);) {
            if (line.find("dropped") != std::string::npos || (std::getenv("PROGRAM_BENCH_LOG") && line.find("[Recording]") != std::string::npos)) side.drops += "  " + line + "\n";
        }
    }
    const auto [pictures, duration] = probe(*movie);
    side.pictures = pictures;
    side.seconds = duration;
    side.sound = probeSound(*movie);
    std::error_code error;
    side.megabytes = double(fs::file_size(*movie, error)) / 1e6;
    return side;
}

// The widgets' boxes, each a translucent box with a line of text over it.
std::string overlays(const Scenario& scenario) {
    std::string chain;
    for (const QRectF& box : widgetBoxes(QSizeF(scenario.width, scenario.height))) {
        const int x = int(box.x()), y = int(box.y()), w = int(box.width()), h = int(box.height());
        chain += fmt::format(",drawbox=x={}:y={}:w={}:h={}:color=black@0.55:t=fill,drawtext=text='Cue 12.5 Act "
                             "two':x={}:y={}:fontsize={}:fontcolor=white",
                             x, y, w, h, x + h / 8, y + h / 4, std::max(12, h / 2));
    }
    return chain;
}

Side ffmpegRun(const Scenario& scenario, int seconds, bool take, const std::string& folder) {
    // The source alone for the preview; for a take, the sound too, from the
    // source the program records.
    const std::string graph =
        fmt::format("{}{},realtime[paced]", cameraGraph(scenario), take ? overlays(scenario) : std::string());
    const std::string movie = folder + "/reference.mov";
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y"};
    if (take) {
        args.insert(args.end(), {"-f", "pulse", "-sample_rate", std::to_string(soundRate), "-channels",
                                 std::to_string(soundChannels), "-i", soundSource});
    }
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[paced]", "-t", std::to_string(seconds)});
    if (take) {
        // The writer's AAC: 64 kb/s a channel.
        args.insert(args.end(), {"-map", "0:a", "-c:a", "aac", "-b:a", std::to_string(64'000 * soundChannels)});
        for (auto& arg : bench::writerEncoderArguments(scenario, codec)) args.push_back(std::move(arg));
        const MovieWriterSettings writer;
        args.insert(args.end(), {"-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration",
                                 std::to_string(writer.fragmentInterval.count()), movie});
    } else {
        args.insert(args.end(), {"-f", "null", "-"});
    }
    Side side;
    const std::string log = folder + "/ffmpeg.log";
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = spawnLogged(args, log);
    if (pid <= 0) return side;
    long peak = 0;
    long highest = 0;
    std::optional<ResidentMap> atPeak;
    int status = 0;
    rusage usage{};
    // A source that delivers nothing holds ffmpeg up for ever: stopped well past the take's length.
    const auto giveUp = started + std::chrono::seconds(2 * seconds + 20);
    bool stopped = false;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        peak = std::max(peak, bench::statusMegabytes(std::to_string(pid), "VmHWM"));
        const long resident = bench::statusMegabytes(std::to_string(pid), "VmRSS");
        if (resident > highest && std::getenv("PROGRAM_BENCH_LOG")) {
            highest = resident;
            atPeak = residentMap(pid);
        }
        if (!stopped && std::chrono::steady_clock::now() > giveUp) {
            fmt::print("ffmpeg had not finished after {} s: stopped\n", 2 * seconds + 20);
            ::kill(pid, SIGKILL);
            stopped = true;
        }
        std::this_thread::sleep_for(50ms);
    }
    side.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    side.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(log);
        fmt::print("ffmpeg failed: {}\n", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    side.peak = peak;
    if (atPeak) side.drops = describe(*atPeak, highest);
    if (take) {
        const auto [pictures, duration] = probe(movie);
        side.pictures = pictures;
        side.seconds = duration;
        side.sound = probeSound(movie);
        std::error_code error;
        const auto bytes = fs::file_size(movie, error);
        side.megabytes = error ? 0 : double(bytes) / 1e6;
    } else {
        side.seconds = seconds;
        side.pictures = long(seconds) * scenario.rate;
    }
    return side;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    std::string only = "2160p30";
    int seconds = 20;
    int rounds = 2;
    bool take = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scenario" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(2, std::atoi(argv[++i]));
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--codec" && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name == "prores422") codec = RecordingVideoCodec::proRes422;
        } else if (arg == "--preview") {
            take = false;
        } else {
            fmt::print(stderr,
                       "usage: {} [--scenario 1080p30|1080p60|2160p30] [--seconds N] [--rounds R] "
                       "[--codec h264|prores422] [--preview]\n",
                       argv[0]);
            return 2;
        }
    }
    std::optional<PipeSoundFeed> feed;
    if (take) {
        feed.emplace();
        if (!feed->isOpen()) {
            fmt::print(stderr, "no fifo of the sound source {}: run inside /work/tools/ns-run (the test services)\n",
                       soundSource);
            return 1;
        }
    }
    int failed = 0;
    QTemporaryDir folder;
    for (const auto& scenario : bench::recordingScenarios) {
        if (only != scenario.name) continue;
        for (int round = 1; round <= rounds; ++round) {
            Side program, reference;
            if (round % 2) program = programRun(scenario, seconds, take);
            reference = ffmpegRun(scenario, seconds, take, folder.path().toStdString());
            if (round % 2 == 0) program = programRun(scenario, seconds, take);
            const auto perSecond = [](const Side& s) { return s.seconds > 0 ? s.cpu / s.seconds : 0.0; };
            const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
            const char* what = take ? "take" : "preview";
            fmt::print("program {} {} round {}: CPU {:.1f} s for {:.1f} s of picture ({:.3f} cores), {} pictures, "
                       "{:.1f} MB file, peak resident {} MB\n",
                       scenario.name, what, round, program.cpu, program.seconds, perSecond(program), program.pictures,
                       program.megabytes, program.peak);
            if (take) {
                fmt::print("program {} take round {} by thread: {}\n", scenario.name, round, program.threads);
                fmt::print("program {} peak before the take {} MB\n{}", scenario.name, program.peakBefore, program.drops);
            }
            fmt::print("ffmpeg  {} {} round {}: CPU {:.1f} s for {:.1f} s of picture ({:.3f} cores) in {:.1f} s, {} "
                       "pictures, {:.1f} MB file, peak resident {} MB\n",
                       scenario.name, what, round, reference.cpu, reference.seconds, perSecond(reference),
                       reference.wall, reference.pictures, reference.megabytes, reference.peak);
            fmt::print("{}", reference.drops);
            fmt::print("program/ffmpeg {} {} round {}: CPU {:.2f}x, peak {:.2f}x, file size {:.2f}x\n", scenario.name,
                       what, round, ratio(perSecond(program), perSecond(reference)),
                       ratio(double(program.peak), double(reference.peak)),
                       ratio(program.megabytes, reference.megabytes));
            if (!take) continue;
            // Both files hold the take's sound for its length, or the sides did not do the same work.
            for (const auto& [name, side] : {std::pair<const char*, const Side&>{"program", program}, {"ffmpeg", reference}}) {
                if (side.sound) {
                    fmt::print("{} {} round {}: sound {} {} Hz {} channels, {:.1f} s\n", name, scenario.name, round,
                               side.sound->codec, side.sound->rate, side.sound->channels, side.sound->seconds);
                }
                if (!side.sound || side.seconds <= 0 || side.sound->seconds < side.seconds - 0.5) {
                    fmt::print("FAILED {} {} round {}: the file has no sound for its {:.1f} s of picture\n", name,
                               scenario.name, round, side.seconds);
                    ++failed;
                }
            }
        }
    }
    return failed ? 1 : 0;
}
